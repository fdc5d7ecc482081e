#pragma once

#include "envelope/ClientCommon.pb.h"
#include "platform/error/Error.h"

#include <memory>

class ProtobufConnection;

// The owner of a connection: told of every decoded server message (on the
// connection's reading thread) and of a close that the peer, the network or a
// malformed stream caused (on the socket's callback thread). A close that this
// side asked for, and a connect that failed, are not reported here.
class ProtobufConnectionDelegate {
  public:
    virtual ~ProtobufConnectionDelegate() = default;
    virtual void protobufConnectionDidReceiveMessage(
        ProtobufConnection& connection,
        const std::shared_ptr<const OMClientMessageUp>& message) = 0;
    virtual void protobufConnectionDidDisconnectWithError(ProtobufConnection& connection,
                                                          const platform::Error& error) = 0;
};
