/*
 * Runs a change inline on the main thread, otherwise posts it there; an empty function is dropped.
 */
#include "core/handlers/ModelChange.h"

#include "platform/runloop/MainQueue.h"

void postModelChange(std::function<void()> change) {
    if (!change) {
        return;
    }
    std::shared_ptr<platform::MainQueue> queue = platform::MainQueue::main();
    if (queue->isMainThread()) {
        change();
    } else {
        queue->post(std::move(change));
    }
}
