#include "core/connection/requests/RequestExecutorRegistry.h"

#include "core/connection/requests/RequestExecutor.h"

#include <algorithm>

void RequestExecutorRegistry::add(std::weak_ptr<RequestExecutor> executor) {
    {
        std::lock_guard lock(mutex_);
        if (!stopping_) {
            // Executors are made per lookup: drop the gone ones as new ones come.
            std::erase_if(executors_, [](const auto& each) { return each.expired(); });
            executors_.push_back(std::move(executor));
            return;
        }
    }
    if (auto late = executor.lock()) {
        late->stop();
    }
}

void RequestExecutorRegistry::stopAll() {
    std::vector<std::shared_ptr<RequestExecutor>> live;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        for (const auto& each : executors_) {
            if (auto executor = each.lock()) {
                live.push_back(std::move(executor));
            }
        }
    }
    // Outside the lock: a request that finishes meanwhile may make a new executor,
    // which add() stops at once.
    for (const auto& executor : live) {
        executor->stop();
    }
}
