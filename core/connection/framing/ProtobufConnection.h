#pragma once

#include "core/connection/ConnectionErrors.h"
#include "core/connection/framing/ProtobufConnectionDelegate.h"
#include "envelope/ClientCommon.pb.h"
#include "platform/error/Error.h"
#include "protocol/runtime/OMExtensionRegistry.h"
#include "toolkit/KTIPEndPoint.h"
#include "toolkit/KTTCPConnector.h"
#include "toolkit/KTTCPConnectorDelegate.h"
#include "toolkit/KTTimer.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>

struct ProtobufConnectionSettings {
    // Zero or negative: no keep-alive.
    std::chrono::milliseconds keepAliveInterval{-1};
    // A frame whose body is longer closes the connection with an error.
    std::size_t maximumFrameSize = 64 * 1024 * 1024;
};

// One session-protocol connection over TCP: frames of a varint32 length and a
// message, client envelopes out, server envelopes in. Made for one connect and
// dropped after it; there is no reconnect.
//
// A stream that cannot be framed or decoded closes the connection with an error
// ("Connection" MalformedFrame, FrameTooLarge or UndecodableMessage), which
// reaches the delegate as any other close by the peer does.
class ProtobufConnection : public KTTCPConnectorDelegate,
                           public std::enable_shared_from_this<ProtobufConnection> {
  public:
    static std::shared_ptr<ProtobufConnection> create(ProtobufConnectionSettings settings = {});
    ~ProtobufConnection() override;
    ProtobufConnection(const ProtobufConnection&) = delete;
    ProtobufConnection& operator=(const ProtobufConnection&) = delete;

    // The registry every connection decodes with: responses, client pushes, server
    // pushes and requests, down to their payloads. Filled once, then only read.
    static const OMExtensionRegistry& extensionRegistry();

    // Opens the connection and waits for it: until it is up, refused, or `timeout`
    // has passed ("Connection" TimedOut). A connect is made once per object.
    void connectToEndPoint(const KTIPEndPoint& endPoint, std::chrono::milliseconds timeout,
                           platform::Error* error);
    // Closes the connection and stops the keep-alive; nothing is reported.
    void disconnect();
    bool isConnected() const;

    // Writes `message` as one frame, in call order; a failed write surfaces as a close.
    void sendMessageDown(const OMClientMessageDown& message);

    void setDelegate(std::weak_ptr<ProtobufConnectionDelegate> delegate);

    // Unique in the process: tells the pushes of one connection from another's.
    std::uint64_t connectionId() const { return connectionId_; }
    const KTIPEndPoint& endPoint() const { return endPoint_; }

    // The decoded length prefix at the start of `data`: the length and the prefix's
    // size in bytes. None while the prefix is incomplete; MalformedFrame when it is
    // longer than five bytes or the length does not fit a signed 32-bit value.
    struct Prefix {
        std::uint32_t length = 0;
        std::size_t size = 0;
    };
    static std::optional<Prefix> readPrefix(std::span<const std::uint8_t> data,
                                            platform::Error* error);

    // KTTCPConnectorDelegate
    void tcpConnectorDidConnect(KTTCPConnector& connector) override;
    void tcpConnectorDidReadData(KTTCPConnector& connector,
                                 std::span<const std::uint8_t> data) override;
    void tcpConnectorDidDisconnectWithError(KTTCPConnector& connector,
                                            const platform::Error& error) override;
    void tcpConnectorDidDisconnect(KTTCPConnector& connector) override;

  private:
    enum class State { Idle, Connecting, Up, Down };

    explicit ProtobufConnection(ProtobufConnectionSettings settings);
    void startKeepAlive();
    void stopKeepAlive();
    void doKeepAlive();
    void failStream(ConnectionError code, std::string description);
    std::shared_ptr<ProtobufConnectionDelegate> delegate() const;

    const ProtobufConnectionSettings settings_;
    const std::uint64_t connectionId_;
    std::unique_ptr<KTTCPConnector> tcpConnector_;
    KTIPEndPoint endPoint_;

    mutable std::mutex mutex_;  // guards the members below
    std::condition_variable stateChanged_;
    State state_ = State::Idle;
    std::optional<platform::Error> connectError_;
    std::weak_ptr<ProtobufConnectionDelegate> delegate_;
    std::unique_ptr<KTTimer> keepAliveTimer_;
};
