#pragma once

#include "platform/di/Container.h"

#include <mutex>

// Serialises the client core's joins, leaves and switches (and the demonstration
// join): each holds it for its whole run on its executor's thread, so two of them
// started on two executors never leave two audio sessions started. Recursive,
// since a switch runs its join, and a join its leave of the active conference,
// inside it. Never taken on the main thread: those handlers never run there.
// One shared instance per core.
class ConferenceMembershipLock {
  public:
    static constexpr platform::di::Scope kContainerScope = platform::di::Scope::Shared;

    std::unique_lock<std::recursive_mutex> hold() { return std::unique_lock(mutex_); }

  private:
    std::recursive_mutex mutex_;
};
