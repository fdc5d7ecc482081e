#pragma once

#include "platform/runloop/MainQueue.h"
#include "platform/runloop/SerialQueue.h"

#include <memory>
#include <string>
#include <type_traits>
#include <utility>

namespace ombrel::ui {

// Runs a call that may block for long (a download, a wait for the server's
// acknowledgement) on a thread of its own named `name`, then `then` on the main
// queue with the call's result, if it has one. The window goes on drawing and
// answering meanwhile. The job keeps its own thread alive, so nobody ever waits for
// it: `then` should hold what it needs weakly, since its caller may be gone by then.
template <typename Work, typename Then>
void runOffMainThread(std::string name, Work work, Then then) {
    auto queue = std::make_shared<platform::SerialQueue>(std::move(name));
    queue->async([queue, work = std::move(work), then = std::move(then)]() mutable {
        if constexpr (std::is_void_v<std::invoke_result_t<Work&>>) {
            work();
            platform::MainQueue::main()->post(std::move(then));
        } else {
            platform::MainQueue::main()->post(
                [then = std::move(then), result = work()]() mutable { then(std::move(result)); });
        }
        queue.reset();
    });
}

}  // namespace ombrel::ui
