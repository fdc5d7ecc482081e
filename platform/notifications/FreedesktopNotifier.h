#pragma once

#include "platform/notifications/Notifier.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <optional>
#include <set>

namespace platform::notifications {

// org.freedesktop.Notifications on the session bus (or the bus given). The body is
// the subtitle's line and the text; it is escaped when the server reads markup in
// bodies and sent as it stands otherwise, so it always shows as plain text. The
// actions are "default" (a click on the notification) and, with a button title,
// "accept". Signals of notifications that others delivered are ignored. Lives on the
// main thread, where the bus delivers its signals.
class FreedesktopNotifier final : public QObject, public Notifier {
    Q_OBJECT

  public:
    explicit FreedesktopNotifier(QDBusConnection bus = QDBusConnection::sessionBus());
    ~FreedesktopNotifier() override;

    void setHandlers(Handlers handlers) override;
    NotificationId deliver(const UserNotification& notification) override;
    void remove(NotificationId id) override;

    // The body as it goes to this server.
    QString bodyFor(const UserNotification& notification);

  private slots:
    void actionInvoked(uint id, const QString& actionKey);
    void notificationClosed(uint id, uint reason);

  private:
    bool serverReadsMarkup();

    QDBusConnection bus_;
    Handlers handlers_;
    std::optional<bool> readsMarkup_;
    std::set<NotificationId> delivered_;
    bool connected_ = false;
};

}  // namespace platform::notifications
