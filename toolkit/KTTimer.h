#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

// A timer that runs on a thread of its own, named after it, so that its action
// never waits for the main thread and the main thread never waits for it: the
// keep-alive of a connection ("KeepAliveTimer"), the ringing countdown of a
// participant ("RingingTimer"). The action always runs on the timer's thread.
//
// The timer keeps its action (and what the action holds) until the timer
// itself goes; an owner that the action holds stops the timer and drops it.
class KTTimer {
  public:
    using Action = std::function<void()>;
    using Seconds = std::chrono::duration<double>;
    using Date = std::chrono::system_clock::time_point;

    // A repeating timer: first firing one interval after it is made, then every
    // interval. A firing that comes late is made once and the schedule goes on.
    KTTimer(std::string name, Action action, Seconds interval);
    // A one-shot timer firing once at `fireDate`.
    KTTimer(std::string name, Action action, Date fireDate);

    static std::unique_ptr<KTTimer> threadedTimerWithName(std::string name, Action action,
                                                          Seconds interval);
    static std::unique_ptr<KTTimer> threadedTimerWithName(std::string name, Action action,
                                                          Date fireDate);

    // Stops the timer. Waits only for an action that is running, and not even
    // for that when called from the action itself.
    ~KTTimer();
    KTTimer(const KTTimer&) = delete;
    KTTimer& operator=(const KTTimer&) = delete;

    // Moves the single firing of a one-shot timer to `fireDate`.
    void updateFireDate(Date fireDate);

    // Stops the timer and returns at once, from any thread, the timer's own
    // included; from the action, the stop takes effect when the action returns.
    void stopTimerThread();

    // True from the making of the timer until its thread has carried out the
    // stop (or made its one firing); may be out of date by the time it is used.
    bool isTimerThreadRunning() const;

    const std::string& threadName() const { return threadName_; }
    std::optional<Date> firingDate() const;

  private:
    struct Run;

    void start();
    void requestStopLocked();
    static void runThread(std::shared_ptr<Run> run);

    const std::string threadName_;
    const Action action_;
    const Seconds interval_{0};
    const bool repeating_;

    mutable std::mutex mutex_;  // guards the members below
    std::optional<Date> firingDate_;
    std::shared_ptr<Run> run_;
    std::thread thread_;
};
