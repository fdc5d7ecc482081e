#pragma once

#include "platform/error/Error.h"

class ProtobufClient;

// The owner of a client (the session provider): told once when the connection
// was closed by the peer, the network or a malformed stream, on the socket's
// callback thread.
class ProtobufClientDelegate {
  public:
    virtual ~ProtobufClientDelegate() = default;
    virtual void clientDidCloseConnectionOnError(ProtobufClient& client,
                                                 const platform::Error& error) = 0;
};
