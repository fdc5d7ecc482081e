#pragma once

#include "core/connection/client/MessageFiltering.h"
#include "envelope/ClientCommon.pb.h"
#include "toolkit/KTBlockingQueue.h"

#include <chrono>
#include <memory>

// The inbox of one waiting request: takes the messages its filter accepts, on the
// connection's reading thread, and hands them to the waiter.
class MessageCollector {
  public:
    using Message = std::shared_ptr<const OMClientMessageUp>;

    explicit MessageCollector(std::unique_ptr<MessageFiltering> filter);

    // Queues the message when the filter accepts it; answers whether it did.
    bool processMessage(const Message& message);
    // The next accepted message, or none after `timeout` or once stopped.
    Message nextResult(std::chrono::duration<double> timeout);
    // Wakes the waiter, which gets none (unless a message is queued already).
    void stop();

  private:
    const std::unique_ptr<MessageFiltering> filter_;
    KTBlockingQueue<Message> resultQueue_;
};
