/*
 * Turns logind's two warning signals into handler calls and keeps a delay inhibitor ready for the
 * next one. start() subscribes and takes the inhibitor; a signal carrying true hands it to the
 * handler, and one carrying false takes a fresh one. inhibitor_ is therefore empty from a
 * hand-over until the wake or until the power-off is called off.
 */
#include "platform/power/LogindPowerEvents.h"

#include "platform/log/Log.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>

namespace platform::power {

namespace {

constexpr const char* kService = "org.freedesktop.login1";
constexpr const char* kPath = "/org/freedesktop/login1";
constexpr const char* kInterface = "org.freedesktop.login1.Manager";
constexpr const char* kTag = "POWER";

// The inhibitor's file descriptor: logind lets the system go once every copy of it
// is closed.
class InhibitorDelay final : public PowerDelay {
  public:
    explicit InhibitorDelay(QDBusUnixFileDescriptor descriptor)
        : descriptor_(std::move(descriptor)) {}

  private:
    QDBusUnixFileDescriptor descriptor_;
};

}  // namespace

LogindPowerEvents::LogindPowerEvents(QDBusConnection bus) : bus_(std::move(bus)) {}

LogindPowerEvents::~LogindPowerEvents() = default;

void LogindPowerEvents::start(Handlers handlers) {
    if (started_) {
        return;
    }
    // Set before the bus is checked, so a start that finds no logind is not tried again by a
    // second call.
    started_ = true;
    handlers_ = std::move(handlers);
    const auto* busInterface = bus_.isConnected() ? bus_.interface() : nullptr;
    if (busInterface == nullptr || !busInterface->isServiceRegistered(kService).value()) {
        platform::log::info(kTag, "logind is not on the bus: sleep and power-off are not followed");
        return;
    }
    bus_.connect(kService, kPath, kInterface, "PrepareForSleep", this, SLOT(prepareForSleep(bool)));
    bus_.connect(kService, kPath, kInterface, "PrepareForShutdown", this,
                 SLOT(prepareForShutdown(bool)));
    takeInhibitor();
}

void LogindPowerEvents::takeInhibitor() {
    // At most one inhibitor is held: a second signal with false in a row keeps the current one.
    if (inhibitor_.isValid()) {
        return;
    }
    auto call = QDBusMessage::createMethodCall(kService, kPath, kInterface, "Inhibit");
    call << QStringLiteral("sleep:shutdown") << QStringLiteral("Ombrel")
         << QStringLiteral("Logging out of the session server") << QStringLiteral("delay");
    // The call blocks until logind answers. After an error the signals are still followed, but the
    // handlers then get a delay with an invalid descriptor, which holds nothing back.
    const QDBusReply<QDBusUnixFileDescriptor> reply = bus_.call(call);
    if (!reply.isValid()) {
        platform::log::warning(
            kTag, "logind gave no inhibitor: " + reply.error().message().toStdString());
        return;
    }
    inhibitor_ = reply.value();
}

std::shared_ptr<PowerDelay> LogindPowerEvents::handOverInhibitor() {
    auto delay = std::make_shared<InhibitorDelay>(inhibitor_);
    // Copies of the descriptor share one open file. Without this reset the member's copy would
    // keep the system waiting after the handler has let go of its delay.
    inhibitor_ = QDBusUnixFileDescriptor();
    return delay;
}

void LogindPowerEvents::prepareForSleep(bool start) {
    if (start) {
        if (handlers_.willSleep) {
            handlers_.willSleep(handOverInhibitor());
        } else {
            // The returned delay is dropped at once, which releases the inhibitor: with no handler
            // there is nothing to wait for.
            handOverInhibitor();
        }
        return;
    }
    if (handlers_.didWake) {
        handlers_.didWake();
    }
    takeInhibitor();
}

void LogindPowerEvents::prepareForShutdown(bool start) {
    if (!start) {
        // The power-off was called off: be ready for the next one.
        takeInhibitor();
        return;
    }
    if (handlers_.willPowerOff) {
        handlers_.willPowerOff(handOverInhibitor());
    } else {
        handOverInhibitor();
    }
}

}  // namespace platform::power
