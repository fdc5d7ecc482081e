#pragma once

#include <functional>
#include <memory>

namespace platform::power {

// Holds back a sleep or a power-off while it lives. A handler that finishes its work
// later (a log-out on the network) keeps a copy until then; the system bounds the
// wait itself.
class PowerDelay {
  public:
    virtual ~PowerDelay() = default;
};

// The computer going to sleep, waking and powering off. The shell follows them
// through logind; tests drive a fake or a fake logind.
class PowerEvents {
  public:
    struct Handlers {
        std::function<void(std::shared_ptr<PowerDelay>)> willSleep;
        std::function<void()> didWake;
        std::function<void(std::shared_ptr<PowerDelay>)> willPowerOff;
    };

    virtual ~PowerEvents() = default;
    // The handlers run on the main thread.
    virtual void start(Handlers handlers) = 0;
};

}  // namespace platform::power
