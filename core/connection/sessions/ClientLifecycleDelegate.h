#pragma once

#include "platform/error/Error.h"
#include "toolkit/KTIPEndPoint.h"

#include <cstdint>

// Told of the lifecycle of a provider's bound connection: on the caller's thread
// for connecting, connected, closing and closed; on the socket's callback thread
// for a close by the peer or the network.
class ClientLifecycleDelegate {
  public:
    virtual ~ClientLifecycleDelegate() = default;
    virtual void clientDidBeginConnectingToEndPoint(const KTIPEndPoint& endPoint) = 0;
    // The connection about to open, on the connecting thread; it can deliver
    // nothing before this returns.
    virtual void clientWillOpenConnection(std::uint64_t /*connectionId*/) {}
    virtual void clientDidConnect() = 0;
    virtual void clientDidBeginClosingConnection() = 0;
    virtual void clientDidCloseConnection() = 0;
    virtual void clientDidCloseOnError(const platform::Error& error) = 0;
};
