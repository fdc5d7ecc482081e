#pragma once

#include "platform/error/Error.h"

#include <cstdint>
#include <span>

class KTTCPConnector;

// The events of a TCP connector. Connect and disconnect come on the connector's
// callback thread ("delegateDispatchQueue"); deliveries come on its one delivery
// thread, in stream order, one at a time.
class KTTCPConnectorDelegate {
  public:
    virtual ~KTTCPConnectorDelegate() = default;

    virtual void tcpConnectorDidConnect(KTTCPConnector& connector) = 0;

    // A delivery: the first unconsumed bytes (at least one, at most the
    // connector's delivered-bytes limit), beginning at a frame boundary. The
    // delegate reads one frame with the connector's framed reads before it
    // returns; its consuming read ends the delivery. The bytes are valid only
    // during the call.
    virtual void tcpConnectorDidReadData(KTTCPConnector& connector,
                                         std::span<const std::uint8_t> data) = 0;

    // The connect failed or timed out, or the peer or the network ended the
    // connection (end of stream included), or a framing error closed it.
    virtual void tcpConnectorDidDisconnectWithError(KTTCPConnector& connector,
                                                    const platform::Error& error) = 0;

    // The connection ended because this side closed it.
    virtual void tcpConnectorDidDisconnect(KTTCPConnector& connector) = 0;
};
