#pragma once

#include "platform/error/Error.h"
#include "toolkit/KTErrors.h"
#include "toolkit/KTIPEndPoint.h"
#include "toolkit/KTTCPConnectorDelegate.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

struct KTTCPConnectorSettings {
    // A fully consumed read buffer of at least this many bytes is emptied, and
    // one that has consumed this many bytes moves its unread rest to the front.
    std::size_t readBufferSize = 1024;
    // The largest framed read: a peer cannot make the connector buffer more.
    std::size_t maximumFrameSize = 64 * 1024 * 1024;
    // What one socket read asks for at most.
    std::size_t readChunkSize = 64 * 1024;
    // A delivery hands the delegate at most this many of the unread bytes:
    // plenty for a length prefix, and the copy per frame stays small when one
    // read brings many frames. The delegate reads the rest with framed reads.
    std::size_t deliveredBytesLimit = 1024;
    // How long pending writes get to go out once the connection is closed; the
    // socket is closed then anyway, so a peer that stops reading cannot hold it.
    std::chrono::milliseconds closeTimeout{5000};
};

// A plain TCP connection (no TLS) with a connect time-out, ordered writes, and
// framed reads that block until enough bytes are buffered.
//
// One thread per connector ("delegateDispatchQueue") runs the socket and
// reports connect and disconnect; one delivery thread hands buffered bytes to
// the delegate, which reads one frame per delivery with getFirstBytesOfLength
// and readMessageOfSize. The next delivery starts only after the delegate has
// returned, so frames reach it in stream order. The framing itself is the
// delegate's; the connector only counts bytes.
//
// Frames that the connection received before the peer closed it are still
// delivered; the disconnect is reported after them.
class KTTCPConnector {
  public:
    using Bytes = std::vector<std::uint8_t>;
    using Seconds = std::chrono::duration<double>;

    explicit KTTCPConnector(KTTCPConnectorSettings settings = {});
    // Ends the connection without telling the delegate.
    ~KTTCPConnector();
    KTTCPConnector(const KTTCPConnector&) = delete;
    KTTCPConnector& operator=(const KTTCPConnector&) = delete;

    // Starts connecting and returns at once. An end point that cannot be used
    // (empty host, port outside 1 to 65535) or a second open is refused at once
    // through `error`, and nothing follows; otherwise the outcome comes through
    // the delegate. A refused connect is reported as soon as it is refused; no
    // answer within `timeout` (none when not positive) fails with ConnectTimedOut.
    void openConnectionToEndPoint(const KTIPEndPoint& endPoint, Seconds timeout,
                                  platform::Error* error);

    // Closes once the pending writes have gone out (or the close time-out has
    // passed). Framed reads that wait return no bytes, and no new delivery
    // starts; then tcpConnectorDidDisconnect follows.
    void closeConnection();

    // The same, reported as tcpConnectorDidDisconnectWithError with `error`: for a
    // delegate that found the stream malformed.
    void closeConnectionWithError(platform::Error error);

    // Queues the bytes for writing, in call order, without a time-out.
    void sendData(Bytes data);

    bool isConnected() const;

    // Blocks until at least n unconsumed bytes are buffered and returns the
    // first n, consuming nothing. Returns no bytes when the connection ends
    // first, and closes it with FrameTooLarge when n exceeds the maximum.
    Bytes getFirstBytesOfLength(std::size_t n);

    // The same, and consumes the n bytes, which ends the current delivery.
    Bytes readMessageOfSize(std::size_t n);

    std::shared_ptr<KTTCPConnectorDelegate> delegate() const;
    void setDelegate(std::weak_ptr<KTTCPConnectorDelegate> delegate);

    const KTTCPConnectorSettings& settings() const;

    // Bytes held in the read buffer, consumed ones included: shows that the
    // buffer stays bounded.
    std::size_t readBufferLength() const;

  private:
    class Core;
    std::shared_ptr<Core> core_;
};
