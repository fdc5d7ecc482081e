#pragma once

#include "platform/error/Error.h"

#include <cstdint>

class ProtobufClient;

// The owner of a client (the session provider): told of each new connection
// before it opens, on the connecting thread, and once when the connection was
// closed by the peer, the network or a malformed stream, on the socket's callback
// thread.
class ProtobufClientDelegate {
  public:
    virtual ~ProtobufClientDelegate() = default;
    // Before the connection can deliver anything: a push on it finds what it was
    // recorded as.
    virtual void clientWillOpenConnection(ProtobufClient& /*client*/,
                                          std::uint64_t /*connectionId*/) {}
    virtual void clientDidCloseConnectionOnError(ProtobufClient& client,
                                                 const platform::Error& error) = 0;
};
