/*
 * Creates the tray icon on the first show and keeps the same object for later ones, which replace
 * its picture, menu and click callback. Until then the icon counts as not visible and has no menu.
 */
#include "ViewController/App/TrayIcon.h"

#include <QMenu>
#include <QSystemTrayIcon>

SystemTrayIcon::SystemTrayIcon() = default;

SystemTrayIcon::~SystemTrayIcon() = default;

bool SystemTrayIcon::isAvailable() const {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void SystemTrayIcon::show(const QIcon& icon, QMenu* menu, std::function<void()> activated) {
    if (!icon_) {
        icon_ = std::make_unique<QSystemTrayIcon>();
    }
    icon_->setIcon(icon);
    icon_->setToolTip(QStringLiteral("Ombrel"));
    icon_->setContextMenu(menu);
    // Without this, a second show would leave the earlier callback connected and one click would
    // run both.
    QObject::disconnect(icon_.get(), &QSystemTrayIcon::activated, nullptr, nullptr);
    QObject::connect(icon_.get(), &QSystemTrayIcon::activated,
                     [activated = std::move(activated)](QSystemTrayIcon::ActivationReason reason) {
                         if (reason == QSystemTrayIcon::Trigger && activated) {
                             activated();
                         }
                     });
    icon_->show();
}

bool SystemTrayIcon::isVisible() const {
    return icon_ && icon_->isVisible();
}

QMenu* SystemTrayIcon::menu() const {
    return icon_ ? icon_->contextMenu() : nullptr;
}
