/*
 * Implements fakes that run without any desktop service: a test calls a method such as sleep() or
 * click(), and the handler stored earlier runs synchronously in that call. A handler that was not
 * set is skipped, so events may be played before the client has registered.
 */
#include "tests/ViewController/app/FakeDesktop.h"

#include "platform/urlopener/UrlOpener.h"

namespace ombrel::testing {

void FakeReachabilityMonitor::start(std::string host, Report report) {
    host_ = std::move(host);
    report_ = std::move(report);
}

void FakeReachabilityMonitor::report(bool reachable) const {
    if (report_) {
        report_(reachable);
    }
}

void FakePowerEvents::sleep() const {
    if (handlers_.willSleep) {
        // The fake keeps no reference, so the delay ends with the handler unless the handler
        // stores a copy.
        handlers_.willSleep(std::make_shared<platform::power::PowerDelay>());
    }
}

void FakePowerEvents::wake() const {
    if (handlers_.didWake) {
        handlers_.didWake();
    }
}

void FakePowerEvents::powerOff() const {
    if (handlers_.willPowerOff) {
        handlers_.willPowerOff(std::make_shared<platform::power::PowerDelay>());
    }
}

platform::notifications::Notifier::NotificationId FakeNotifier::deliver(
    const platform::notifications::UserNotification& notification) {
    delivered_.push_back(notification);
    // The id is the count after the push: 1 for the first notification, 2 for the second, never 0.
    return static_cast<NotificationId>(delivered_.size());
}

// The closed handler runs before remove() returns, so a caller must be ready for it inside the
// call.
void FakeNotifier::remove(NotificationId id) {
    removed_.push_back(id);
    close(id);
}

void FakeNotifier::activate(NotificationId id, platform::notifications::ActivationType type) const {
    if (handlers_.activated) {
        handlers_.activated(id, type);
    }
}

void FakeNotifier::close(NotificationId id) const {
    if (handlers_.closed) {
        handlers_.closed(id);
    }
}

bool FakeUrlOpener::open(const std::string& address) {
    // A refused address is not recorded, so `opened` lists accepted ones only.
    if (!platform::urlopener::isWebAddress(address)) {
        return false;
    }
    opened.push_back(address);
    return true;
}

void FakeTrayIcon::show(const QIcon& icon, QMenu* menu, std::function<void()> activated) {
    icon_ = icon;
    menu_ = menu;
    activated_ = std::move(activated);
    visible_ = true;
    ++shows_;
}

void FakeTrayIcon::click() const {
    if (activated_) {
        activated_();
    }
}

}  // namespace ombrel::testing
