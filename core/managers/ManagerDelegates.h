#pragma once

#include "toolkit/KTDelegateArray.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

// The observers of one manager: each at most once, in the order they were added,
// held weakly, so a screen that goes away without removing itself is skipped
// rather than called. Screens add and remove themselves on the main thread; the
// list is locked all the same, since handlers read it from their threads.
template <typename Delegate>
class ManagerDelegates {
  public:
    void add(const std::weak_ptr<Delegate>& delegate) {
        std::lock_guard lock(mutex_);
        delegates_.add(delegate);
    }
    // By identity, so a delegate may remove itself from its destructor.
    void remove(const Delegate* delegate) {
        std::lock_guard lock(mutex_);
        delegates_.remove(delegate);
    }
    bool contains(const Delegate* delegate) const {
        std::lock_guard lock(mutex_);
        return delegates_.contains(delegate);
    }
    // The delegates still alive, in the order they were added, kept alive by the
    // result while they are told something.
    std::vector<std::shared_ptr<Delegate>> live() const {
        std::lock_guard lock(mutex_);
        return delegates_.liveMembers();
    }
    std::size_t count() const {
        std::lock_guard lock(mutex_);
        return delegates_.size();
    }

  private:
    mutable std::mutex mutex_;  // guards delegates_
    KTDelegateArray<Delegate> delegates_;
};
