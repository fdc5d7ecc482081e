#pragma once

#include "toolkit/KTEvent.h"
#include "toolkit/KTEventBus.h"
#include "toolkit/KTEventBusDelegate.h"

#include <memory>

// Hands the bus events of a follower that changes the model to the main thread.
// The bus calls its listeners on the publisher's thread (a request executor's queue,
// a socket's callback queue) while it holds its lock; a follower that touches
// business objects or repositories registers this forwarder instead of itself and
// is called on the main queue, in publication order. The follower is held weakly.
class MainQueueEventFollower final : public KTEventBusDelegate {
  public:
    explicit MainQueueEventFollower(std::weak_ptr<KTEventBusDelegate> follower)
        : follower_(std::move(follower)) {}

    // Registers a forwarder for `follower` under `eventType` and returns it; the bus
    // holds it weakly, so the caller keeps it as long as it wants the events.
    static std::shared_ptr<MainQueueEventFollower> follow(
        KTEventBus& bus, std::weak_ptr<KTEventBusDelegate> follower, std::string_view eventType);

    void eventBus(KTEventBus& bus, const std::shared_ptr<const KTEvent>& event) override;

  private:
    std::weak_ptr<KTEventBusDelegate> follower_;
};
