/*
 * Declares in-memory versions of the platform interfaces for network state, power, notifications,
 * opening addresses and the tray icon. A test hands them to the client through those interfaces,
 * then uses the extra public methods to raise events and read back what was recorded. State is
 * kept in plain members without locks, so the client and the test should use a fake from the same
 * thread.
 */
#pragma once

#include "ViewController/App/TrayIcon.h"
#include "platform/notifications/Notifier.h"
#include "platform/power/PowerEvents.h"
#include "platform/reachability/NetworkInterfaces.h"
#include "platform/reachability/ReachabilityMonitor.h"
#include "platform/urlopener/UrlOpener.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QMenu;

namespace ombrel::testing {

// The desktop's services as the tests drive them: each records what the client asks
// and lets the test play the desktop's part.

class FakeReachabilityMonitor final : public platform::reachability::ReachabilityMonitor {
  public:
    void start(std::string host, Report report) override;
    // The desktop reports; on the main thread, as the real monitor does.
    void report(bool reachable) const;

    const std::string& host() const { return host_; }
    // Derived from the stored callback, so a start() with an empty Report still counts as not
    // started.
    bool started() const { return static_cast<bool>(report_); }

  private:
    std::string host_;
    Report report_;
};

class FakeNetworkInterfaces final : public platform::reachability::NetworkInterfaces {
  public:
    // Starts as a present but empty list, which is distinct from std::nullopt; a test can assign
    // either. addresses() copies the value at each call, so a change shows from the next call on.
    std::optional<std::vector<platform::reachability::InterfaceAddress>> list =
        std::vector<platform::reachability::InterfaceAddress>{};
    std::optional<std::vector<platform::reachability::InterfaceAddress>> addresses()
        const override {
        return list;
    }
};

class FakePowerEvents final : public platform::power::PowerEvents {
  public:
    // A later start() replaces the whole set of handlers; none of the earlier ones remain.
    void start(Handlers handlers) override { handlers_ = std::move(handlers); }
    void sleep() const;
    void wake() const;
    void powerOff() const;

  private:
    Handlers handlers_;
};

class FakeNotifier final : public platform::notifications::Notifier {
  public:
    void setHandlers(Handlers handlers) override { handlers_ = std::move(handlers); }
    NotificationId deliver(const platform::notifications::UserNotification& notification) override;
    void remove(NotificationId id) override;

    // The user clicks; the desktop closes.
    void activate(NotificationId id, platform::notifications::ActivationType type) const;
    void close(NotificationId id) const;

    // Entries stay after remove(), so the notification with id n is always at index n - 1: id 2 is
    // delivered()[1].
    const std::vector<platform::notifications::UserNotification>& delivered() const {
        return delivered_;
    }
    const std::vector<NotificationId>& removed() const { return removed_; }

  private:
    Handlers handlers_;
    std::vector<platform::notifications::UserNotification> delivered_;
    std::vector<NotificationId> removed_;
};

class FakeUrlOpener final : public platform::urlopener::UrlOpener {
  public:
    bool open(const std::string& address) override;
    std::vector<std::string> opened;
};

class FakeTrayIcon final : public TrayIcon {
  public:
    // Availability is fixed here for the object's lifetime. It only feeds isAvailable();
    // visibility is tracked apart from it, by show().
    explicit FakeTrayIcon(bool available) : available_(available) {}

    bool isAvailable() const override { return available_; }
    void show(const QIcon& icon, QMenu* menu, std::function<void()> activated) override;
    bool isVisible() const override { return visible_; }
    QMenu* menu() const override { return menu_; }

    const QIcon& icon() const { return icon_; }
    // Counts every show() call, which tells a repeated show from a single one where isVisible() is
    // true for both.
    int showCount() const { return shows_; }
    // A click on the icon.
    void click() const;

  private:
    bool available_;
    bool visible_ = false;
    int shows_ = 0;
    QIcon icon_;
    // Not owned: the pointer is kept as given and never deleted here, so the menu must outlive its
    // use through menu().
    QMenu* menu_ = nullptr;
    std::function<void()> activated_;
};

}  // namespace ombrel::testing
