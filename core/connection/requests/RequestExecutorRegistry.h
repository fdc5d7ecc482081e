#pragma once

#include "platform/di/Container.h"

#include <memory>
#include <mutex>
#include <vector>

class RequestExecutor;

// The request executors one container has made, held weakly, so that the
// composition root can stop them all before the container goes: a queued request
// resolves its dispatcher and handler from that container, which must still be
// whole while it runs. One shared instance per container.
class RequestExecutorRegistry {
  public:
    static constexpr platform::di::Scope kContainerScope = platform::di::Scope::Shared;

    // An executor made once stopAll has begun (by a request that finishes while
    // the others stop, or by an object made during the container's shutdown) is
    // stopped at once: it refuses asynchronous requests, which could otherwise still
    // run while the container goes.
    void add(std::weak_ptr<RequestExecutor> executor);
    // Stops every executor still alive: each finishes the requests it has queued and
    // its thread is joined; later asynchronous requests are refused.
    void stopAll();

  private:
    std::mutex mutex_;  // guards executors_ and stopping_
    std::vector<std::weak_ptr<RequestExecutor>> executors_;
    bool stopping_ = false;
};
