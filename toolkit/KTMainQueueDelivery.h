#pragma once

#include "platform/runloop/MainQueue.h"

#include <memory>
#include <vector>

// Queues one job per delegate on the main queue, in list order. Each job keeps
// `subject` alive until it has run and skips a delegate that has gone by then.
template <typename Delegate, typename Subject, typename Call>
void queueForEachDelegateOnMainQueue(std::vector<std::weak_ptr<Delegate>> delegates,
                                     const std::shared_ptr<Subject>& subject, const Call& call) {
    if (delegates.empty() || !subject) {
        return;
    }
    std::shared_ptr<platform::MainQueue> queue = platform::MainQueue::main();
    for (auto& target : delegates) {
        queue->post([subject, target = std::move(target), call] {
            if (auto delegate = target.lock()) {
                call(*delegate, subject);
            }
        });
    }
}
