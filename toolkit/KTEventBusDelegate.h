#pragma once

#include <memory>

class KTEvent;
class KTEventBus;

// A listener of the event bus. It is called on the publisher's thread, while
// the bus holds its lock: it must not wait there for another thread that
// publishes or registers on the bus.
class KTEventBusDelegate {
  public:
    virtual ~KTEventBusDelegate() = default;
    virtual void eventBus(KTEventBus& bus, const std::shared_ptr<const KTEvent>& event) = 0;
};
