#pragma once

#include "platform/runloop/MainQueue.h"

#include <any>
#include <atomic>
#include <functional>
#include <memory>

// The cancellation handle of a delayed block: it owns the block and a cancelled flag.
// Called with cancel true it sets the flag for good; called with cancel false it runs
// the block unless the flag is set. The flag may be set from any thread.
class KTDelayedBlock {
  public:
    explicit KTDelayedBlock(std::function<void()> block) : block_(std::move(block)) {}

    void operator()(bool cancel);
    bool isCancelled() const { return cancelled_.load(); }

  private:
    friend class KTBlocks;

    std::function<void()> block_;
    std::atomic<bool> cancelled_{false};
    std::weak_ptr<platform::MainQueue> queue_;
    std::atomic<platform::MainQueue::DelayedJobId> job_{0};
};

using KTBlockHandle = std::shared_ptr<KTDelayedBlock>;

// Blocks run later on the main queue.
class KTBlocks {
  public:
    // Schedules `block` on the main queue once `delaySeconds` have passed and returns
    // its handle; an empty block gives none and schedules nothing.
    static KTBlockHandle performBlock(std::function<void()> block, double delaySeconds);

    // The same for a block that takes one object, which the handle keeps until then.
    static KTBlockHandle performBlock(std::function<void(const std::any&)> block, std::any object,
                                      double delaySeconds);

    // Keeps the block from ever running; none, or a block that already ran, is ignored.
    static void cancelBlock(const KTBlockHandle& handle);
};
