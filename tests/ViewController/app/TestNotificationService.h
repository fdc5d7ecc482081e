#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QVariantMap>

#include <mutex>
#include <vector>

namespace ombrel::testing {

// A notification server on a test's bus: records what it is asked to show and
// close, and clicks on a notification or its button when the test says so.
class TestNotificationService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

  public:
    struct Shown {
        uint id;
        QString appName;
        QString summary;
        QString body;
        QStringList actions;
    };

    // Owns the name on `bus`; false when it could not.
    bool serveOn(QDBusConnection bus);
    ~TestNotificationService() override;

    // What GetCapabilities answers; "body-markup" among them by default.
    void setCapabilities(QStringList capabilities);

    std::vector<Shown> shown() const;
    std::vector<uint> closeRequests() const;

    void invokeAction(uint id, const QString& key);
    // As the user dismissing it: NotificationClosed with reason 2.
    void dismiss(uint id);

  public slots:
    QStringList GetCapabilities();
    uint Notify(const QString& appName, uint replacesId, const QString& icon,
                const QString& summary, const QString& body, const QStringList& actions,
                const QVariantMap& hints, int timeout);
    void CloseNotification(uint id);

  private:
    void closed(uint id, uint reason);

    QDBusConnection bus_{QString()};
    // The service answers on a thread of its own, since the adapters under test
    // call it synchronously from the main thread.
    QThread thread_;
    mutable std::mutex mutex_;  // guards what the two threads share
    QStringList capabilities_{QStringLiteral("actions"), QStringLiteral("body"),
                              QStringLiteral("body-markup")};
    std::vector<Shown> shown_;
    std::vector<uint> closeRequests_;
    uint lastId_ = 0;
};

}  // namespace ombrel::testing
