#pragma once

#include "server/ConnectionFaultLog.h"
#include "server/FrameReader.h"
#include "server/ServerSettings.h"

#include <asio.hpp>

#include <array>
#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <string>

class OMClientMessageDown;
class OMClientMessageUp;

namespace ombrel::server {

class PeerConnection;

// Told of what arrives on a connection; held weakly and skipped once gone.
class PeerConnectionListener {
  public:
    virtual ~PeerConnectionListener() = default;
    virtual void peerConnectionDidReceive(PeerConnection& connection,
                                          const OMClientMessageDown& message) = 0;
    // Called once, whoever closed the connection.
    virtual void peerConnectionDidClose(PeerConnection& connection) = 0;
};

// What one connection may cost the server.
struct ConnectionLimits {
    std::size_t maxFrameSize = 64 * 1024 * 1024;
    std::size_t maxFrameSizeBeforeLogIn = 64 * 1024;
    std::size_t maxQueuedWriteBytes = 4 * 1024 * 1024;
    std::chrono::milliseconds idleTimeout{120000};

    static ConnectionLimits of(const ServerSettings& settings) {
        return {settings.maxFrameSize, settings.maxFrameSizeBeforeLogIn,
                settings.maxQueuedWriteBytes, settings.idleTimeout};
    }
};

// One client's TCP connection, on the server's one io_context thread: every member is
// called on that thread. Frames in are decoded as OMClientMessageDown; a malformed or
// oversize frame closes the connection, and so do a write queue over its cap and a
// time-out without a complete frame.
class PeerConnection : public std::enable_shared_from_this<PeerConnection> {
  public:
    PeerConnection(asio::ip::tcp::socket socket, ConnectionLimits limits,
                   std::shared_ptr<ConnectionFaultLog> faults);

    void start(std::weak_ptr<PeerConnectionListener> listener);

    void send(const OMClientMessageUp& message);
    // Bytes as they stand, for framing faults the tests ask for.
    void sendRaw(std::string bytes);
    // Writes frames in pieces of at most `chunk` bytes (0: whole).
    void setWriteChunk(std::size_t chunk) { writeChunk_ = chunk; }
    // Frames up to the general cap once the peer has proved who it is, the small
    // cap before.
    void setAuthenticated(bool authenticated);
    // Closes once what is queued has been written.
    void closeAfterWrites();
    void close();
    // Closes at once with a reset instead of an orderly end: the peer sees the
    // connection lost.
    void reset();

    bool isOpen() const { return open_; }
    std::uint64_t id() const { return id_; }
    std::size_t queuedWriteBytes() const { return queuedBytes_; }

    // What the session server knows of the peer; empty until the log-in.
    std::string userId;
    // The session token its log-in handed out, revoked by its log-out.
    std::string sessionToken;

  private:
    // Closes in order, or with a reset.
    void end(bool orderly);
    void read();
    void write();
    void handleBytes(std::size_t count);
    void armIdleTimer();
    // Closes for what the peer did, logged through the fault log.
    void refuse(std::string_view reason);

    asio::ip::tcp::socket socket_;
    ConnectionLimits limits_;
    std::shared_ptr<ConnectionFaultLog> faults_;
    FrameReader reader_;
    asio::steady_timer idleTimer_;
    std::weak_ptr<PeerConnectionListener> listener_;
    std::array<char, 16 * 1024> readBuffer_{};
    std::deque<std::string> writes_;
    std::size_t queuedBytes_ = 0;
    std::size_t writeChunk_ = 0;
    bool writing_ = false;
    bool closeWhenWritten_ = false;
    bool closing_ = false;  // a close is on its way
    bool open_ = true;
    std::uint64_t id_;
};

}  // namespace ombrel::server
