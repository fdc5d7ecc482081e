/*
 * Relays each event as a job on the main queue, so the publisher goes on without waiting for the
 * follower. The job shares ownership of the event, which keeps it alive until then.
 */
#include "core/connection/events/MainQueueEventFollower.h"

#include "platform/runloop/MainQueue.h"

std::shared_ptr<MainQueueEventFollower> MainQueueEventFollower::follow(
    KTEventBus& bus, std::weak_ptr<KTEventBusDelegate> follower, std::string_view eventType) {
    auto forwarder = std::make_shared<MainQueueEventFollower>(std::move(follower));
    bus.addListener(forwarder, eventType);
    return forwarder;
}

void MainQueueEventFollower::eventBus(KTEventBus& bus,
                                      const std::shared_ptr<const KTEvent>& event) {
    // The bus is the process's shared instance and outlives every main-queue job.
    platform::MainQueue::main()->post([follower = follower_, bus = &bus, event] {
        // Locked only when the job runs: a follower destroyed in the meantime is skipped.
        if (auto target = follower.lock()) {
            target->eventBus(*bus, event);
        }
    });
}
