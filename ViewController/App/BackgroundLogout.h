#pragma once

#include "platform/di/Container.h"
#include "platform/runloop/SerialQueue.h"

#include <functional>

// Runs the synchronous log-outs (network loss, quit, power-off, an abandoned social
// log-in) on a thread of their own, one after the other. The log-out waits for the
// server's acknowledgement, which never comes with the network gone, and the window
// must stay responsive meanwhile; `done` then runs on the main queue. One shared
// instance, for the application and the log-in screen.
class BackgroundLogout {
  public:
    static constexpr platform::di::Scope kContainerScope = platform::di::Scope::Shared;

    BackgroundLogout() = default;
    BackgroundLogout(const BackgroundLogout&) = delete;
    BackgroundLogout& operator=(const BackgroundLogout&) = delete;

    void run(std::function<void()> logout, std::function<void()> done = {});

  private:
    platform::SerialQueue queue_{"logout"};
};
