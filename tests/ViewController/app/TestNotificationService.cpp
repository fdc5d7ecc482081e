/*
 * Stands in for the desktop's notification server on a test's bus: it records the requests it gets
 * and sends back the signals a user's click or dismissal would cause. Bus calls run on the
 * object's own thread and write under the mutex, while the test reads copies under the same mutex.
 * Signals are built by hand and sent on the connection given to serveOn, so serveOn has to come
 * first.
 */
#include "tests/ViewController/app/TestNotificationService.h"

#include <QDBusMessage>

namespace ombrel::testing {

namespace {
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kInterface = "org.freedesktop.Notifications";
}  // namespace

// The object changes thread before it is registered, so even the first call is delivered there.
// When the path cannot be registered, the name is not asked for.
bool TestNotificationService::serveOn(QDBusConnection bus) {
    bus_ = bus;
    thread_.start();
    moveToThread(&thread_);
    return bus_.registerObject(kPath, this, QDBusConnection::ExportAllSlots) &&
           bus_.registerService(QString::fromLatin1(kInterface));
}

// Waiting for the thread lets a slot still running finish before the members go.
TestNotificationService::~TestNotificationService() {
    if (bus_.isConnected()) {
        bus_.unregisterObject(kPath);
        bus_.unregisterService(QString::fromLatin1(kInterface));
    }
    thread_.quit();
    thread_.wait();
}

QStringList TestNotificationService::GetCapabilities() {
    const std::lock_guard lock(mutex_);
    return capabilities_;
}

uint TestNotificationService::Notify(const QString& appName, uint /*replacesId*/,
                                     const QString& /*icon*/, const QString& summary,
                                     const QString& body, const QStringList& actions,
                                     const QVariantMap& /*hints*/, int /*timeout*/) {
    const std::lock_guard lock(mutex_);
    // Ids start at 1. A replacement gets a new id and entry too, since replacesId is ignored.
    shown_.push_back(Shown{++lastId_, appName, summary, body, actions});
    return lastId_;
}

void TestNotificationService::CloseNotification(uint id) {
    {
        const std::lock_guard lock(mutex_);
        closeRequests_.push_back(id);
    }
    // Sent after the lock is released; reason 3 means closed by request.
    closed(id, 3);
}

void TestNotificationService::invokeAction(uint id, const QString& key) {
    auto message = QDBusMessage::createSignal(kPath, kInterface, QStringLiteral("ActionInvoked"));
    message << id << key;
    bus_.send(message);
}

void TestNotificationService::setCapabilities(QStringList capabilities) {
    const std::lock_guard lock(mutex_);
    capabilities_ = std::move(capabilities);
}

std::vector<TestNotificationService::Shown> TestNotificationService::shown() const {
    const std::lock_guard lock(mutex_);
    return shown_;
}

std::vector<uint> TestNotificationService::closeRequests() const {
    const std::lock_guard lock(mutex_);
    return closeRequests_;
}

void TestNotificationService::dismiss(uint id) {
    closed(id, 2);
}

void TestNotificationService::closed(uint id, uint reason) {
    auto message =
        QDBusMessage::createSignal(kPath, kInterface, QStringLiteral("NotificationClosed"));
    message << id << reason;
    bus_.send(message);
}

}  // namespace ombrel::testing
