/*
 * Shows desktop notifications through the D-Bus notification service and passes clicks and
 * closings back to the handlers. Delivering keeps the id that the server returned, and later
 * signals and removals are acted on only for ids in that set. An id leaves the set when the server
 * signals its closing. The signals are connected when handlers are set while the bus is connected.
 */
#include "platform/notifications/FreedesktopNotifier.h"

#include "platform/log/Log.h"

#include <QDBusMessage>
#include <QDBusReply>
#include <QStringList>
#include <QVariantMap>

namespace platform::notifications {

namespace {

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kInterface = "org.freedesktop.Notifications";
constexpr const char* kTag = "NOTIFICATIONS";
constexpr const char* kDefaultAction = "default";
constexpr const char* kAcceptAction = "accept";

QString fromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

FreedesktopNotifier::FreedesktopNotifier(QDBusConnection bus) : bus_(std::move(bus)) {}

FreedesktopNotifier::~FreedesktopNotifier() = default;

void FreedesktopNotifier::setHandlers(Handlers handlers) {
    handlers_ = std::move(handlers);
    // New handlers replace the old ones on each call, but the signals are connected once. With the
    // bus down the flag stays false, so a later call can still connect them.
    if (connected_ || !bus_.isConnected()) {
        return;
    }
    connected_ = true;
    bus_.connect(kService, kPath, kInterface, "ActionInvoked", this,
                 SLOT(actionInvoked(uint, QString)));
    bus_.connect(kService, kPath, kInterface, "NotificationClosed", this,
                 SLOT(notificationClosed(uint, uint)));
}

bool FreedesktopNotifier::serverReadsMarkup() {
    // The server is asked once, with a blocking call, and the answer is kept, even the assumed one
    // after a failure.
    if (!readsMarkup_) {
        const QDBusReply<QStringList> reply = bus_.call(
            QDBusMessage::createMethodCall(kService, kPath, kInterface, "GetCapabilities"));
        // A server that does not answer is taken to read markup: escaped text shows
        // an entity at worst, unescaped text could show a nickname as markup.
        readsMarkup_ = !reply.isValid() || reply.value().contains(QStringLiteral("body-markup"));
    }
    return *readsMarkup_;
}

QString FreedesktopNotifier::bodyFor(const UserNotification& notification) {
    std::string body = notification.subtitle;
    // The line break goes in only between two non-empty parts, so a lone subtitle or text gets no
    // blank line.
    if (!body.empty() && !notification.informativeText.empty()) {
        body += '\n';
    }
    body += notification.informativeText;
    return fromUtf8(serverReadsMarkup() ? escapeMarkup(body) : body);
}

Notifier::NotificationId FreedesktopNotifier::deliver(const UserNotification& notification) {
    // Actions are a flat list of key and label pairs, so the empty label must stay to keep the
    // pairs aligned. A button titled "Answer" gives: default, "", accept, Answer.
    QStringList actions{QString::fromLatin1(kDefaultAction), QString()};
    if (!notification.actionButtonTitle.empty()) {
        actions << QString::fromLatin1(kAcceptAction) << fromUtf8(notification.actionButtonTitle);
    }
    auto call = QDBusMessage::createMethodCall(kService, kPath, kInterface, "Notify");
    // The 0 asks for a new notification rather than replacing one, and -1 leaves the display time
    // to the server.
    call << QStringLiteral("Ombrel") << uint{0} << QString() << fromUtf8(notification.title)
         << bodyFor(notification) << actions << QVariantMap() << int{-1};
    const QDBusReply<uint> reply = bus_.call(call);
    if (!reply.isValid()) {
        platform::log::warning(
            kTag, "the notification could not be shown: " + reply.error().message().toStdString());
        // 0 is never a valid notification id, so it can stand for failure.
        return 0;
    }
    delivered_.insert(reply.value());
    return reply.value();
}

void FreedesktopNotifier::remove(NotificationId id) {
    if (delivered_.count(id) == 0) {
        return;
    }
    auto call = QDBusMessage::createMethodCall(kService, kPath, kInterface, "CloseNotification");
    call << uint{id};
    // Does not wait for an answer. The id stays in the set until the closing signal arrives, so
    // the closed handler still runs.
    bus_.call(call, QDBus::NoBlock);
}

void FreedesktopNotifier::actionInvoked(uint id, const QString& actionKey) {
    // The server may broadcast signals about other programs' notifications, so unknown ids are
    // ignored.
    if (delivered_.count(id) == 0 || !handlers_.activated) {
        return;
    }
    if (actionKey == QLatin1String(kAcceptAction)) {
        handlers_.activated(id, ActivationType::ActionButtonClicked);
    } else if (actionKey == QLatin1String(kDefaultAction)) {
        handlers_.activated(id, ActivationType::ContentsClicked);
    }
}

void FreedesktopNotifier::notificationClosed(uint id, uint /*reason*/) {
    // Erasing both tests and forgets the id, before the handler runs and even when none is set.
    if (delivered_.erase(id) == 0) {
        return;
    }
    if (handlers_.closed) {
        handlers_.closed(id);
    }
}

}  // namespace platform::notifications
