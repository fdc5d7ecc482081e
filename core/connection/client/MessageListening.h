#pragma once

#include "core/connection/client/MessageOrigin.h"
#include "envelope/ClientCommon.pb.h"

#include <memory>

// The one listener of a protocol-buffer client (the push aggregator): called on
// the client's delivery queue, one message at a time, in arrival order.
class MessageListening {
  public:
    virtual ~MessageListening() = default;
    virtual void process(const std::shared_ptr<const OMClientMessageUp>& message,
                         const MessageOrigin& origin) = 0;
};
