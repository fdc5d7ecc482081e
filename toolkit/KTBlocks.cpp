/*
 * Posts blocks to the main queue and calls them off in two steps: a flag in the handle, which is
 * read when the job fires, and removal of the job from the queue.
 */
#include "toolkit/KTBlocks.h"

#include <chrono>
#include <cmath>

void KTDelayedBlock::operator()(bool cancel) {
    if (cancel) {
        cancelled_.store(true);
        return;
    }
    if (!cancelled_.load() && block_) {
        block_();
    }
}

KTBlockHandle KTBlocks::performBlock(std::function<void()> block, double delaySeconds) {
    if (!block) {
        return nullptr;
    }
    auto handle = std::make_shared<KTDelayedBlock>(std::move(block));
    std::shared_ptr<platform::MainQueue> queue = platform::MainQueue::main();
    // NaN, infinite, zero and negative delays all become 0; 1.2345 seconds becomes 1234 ms,
    // because the cast below cuts off the fraction.
    double seconds = std::isfinite(delaySeconds) && delaySeconds > 0 ? delaySeconds : 0;
    auto delay = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::duration<double>(seconds));
    handle->queue_ = queue;
    // The job holds the handle too, so the block still runs when the caller drops its own copy.
    handle->job_ = queue->postAfter(delay, [handle] { (*handle)(false); });
    return handle;
}

KTBlockHandle KTBlocks::performBlock(std::function<void(const std::any&)> block, std::any object,
                                     double delaySeconds) {
    if (!block) {
        return nullptr;
    }
    return performBlock([block = std::move(block), object = std::move(object)] { block(object); },
                        delaySeconds);
}

void KTBlocks::cancelBlock(const KTBlockHandle& handle) {
    if (!handle) {
        return;
    }
    (*handle)(true);
    // Frees the block now instead of when its time comes.
    if (auto queue = handle->queue_.lock()) {
        queue->cancel(handle->job_);
    }
}
