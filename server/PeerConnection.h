#pragma once

#include "server/FrameReader.h"

#include <asio.hpp>

#include <array>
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

// One client's TCP connection, on the server's one io_context thread: every member is
// called on that thread. Frames in are decoded as OMClientMessageDown; a malformed or
// oversize frame closes the connection.
class PeerConnection : public std::enable_shared_from_this<PeerConnection> {
  public:
    PeerConnection(asio::ip::tcp::socket socket, std::size_t maxFrameSize);

    void start(std::weak_ptr<PeerConnectionListener> listener);

    void send(const OMClientMessageUp& message);
    // Bytes as they stand, for framing faults the tests ask for.
    void sendRaw(std::string bytes);
    // Writes frames in pieces of at most `chunk` bytes (0: whole).
    void setWriteChunk(std::size_t chunk) { writeChunk_ = chunk; }
    // Closes once what is queued has been written.
    void closeAfterWrites();
    void close();
    // Closes at once with a reset instead of an orderly end: the peer sees the
    // connection lost.
    void reset();

    bool isOpen() const { return open_; }
    std::uint64_t id() const { return id_; }

    // What the session server knows of the peer; empty until the log-in.
    std::string userId;

  private:
    void read();
    void write();
    void handleBytes(std::size_t count);

    asio::ip::tcp::socket socket_;
    FrameReader reader_;
    std::weak_ptr<PeerConnectionListener> listener_;
    std::array<char, 16 * 1024> readBuffer_{};
    std::deque<std::string> writes_;
    std::size_t writeChunk_ = 0;
    bool writing_ = false;
    bool closeWhenWritten_ = false;
    bool open_ = true;
    std::uint64_t id_;
};

}  // namespace ombrel::server
