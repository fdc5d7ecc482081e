#pragma once

#include <QIcon>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QMenu;
class QSystemTrayIcon;

// The status-bar item: an icon in the desktop's tray with a menu. Bare X servers and
// the offscreen platform have no tray; isAvailable() then says NO and nothing shows.
// Tests use a fake.
class TrayIcon {
  public:
    virtual ~TrayIcon() = default;
    virtual bool isAvailable() const = 0;
    // Shows the icon with `menu` (not taken); `activated` runs on a click on the icon.
    virtual void show(const QIcon& icon, QMenu* menu, std::function<void()> activated) = 0;
    virtual bool isVisible() const = 0;
    virtual QMenu* menu() const = 0;
};

// Through QSystemTrayIcon.
class SystemTrayIcon final : public TrayIcon {
  public:
    SystemTrayIcon();
    ~SystemTrayIcon() override;

    bool isAvailable() const override;
    void show(const QIcon& icon, QMenu* menu, std::function<void()> activated) override;
    bool isVisible() const override;
    QMenu* menu() const override;

  private:
    std::unique_ptr<QSystemTrayIcon> icon_;
};
