#pragma once

#include "envelope/ClientCommon.pb.h"
#include "protocol/runtime/OMExtension.h"
#include "toolkit/KTIPEndPoint.h"

#include <google/protobuf/message.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace testpeer {

using namespace std::chrono_literals;

// What the peer read from the client: one frame, decoded, with its raw bytes
// (length prefix included) and the time it was complete.
struct ReceivedFrame {
    std::shared_ptr<const OMClientMessageDown> message;
    std::string frame;
    std::chrono::steady_clock::time_point at;
};

class PeerConnection;

// Called on the connection's reading thread for every message the client sends.
using Responder = std::function<void(PeerConnection& connection,
                                     const std::shared_ptr<const OMClientMessageDown>&)>;

// One accepted client connection, read on a thread of its own.
class PeerConnection {
  public:
    PeerConnection(int socket, std::shared_ptr<const Responder> responder);
    ~PeerConnection();
    PeerConnection(const PeerConnection&) = delete;
    PeerConnection& operator=(const PeerConnection&) = delete;

    // The next frame from the client; none after `timeout` or once the client closed.
    std::optional<ReceivedFrame> nextFrame(std::chrono::milliseconds timeout = 5s);
    // The next frame that carries a request (skipping keep-alives and other pushes).
    std::shared_ptr<const OMRequest> nextRequest(std::chrono::milliseconds timeout = 5s);

    // Writes one framed message, or raw bytes as they stand.
    void send(const OMClientMessageUp& message);
    void sendRaw(const std::string& bytes);

    // Ends the connection from this side.
    void close();
    // True once the client has closed its side (end of stream seen).
    bool waitUntilClosedByClient(std::chrono::milliseconds timeout = 5s);

  private:
    void read();

    const int socket_;
    const std::shared_ptr<const Responder> responder_;
    std::mutex writeMutex_;
    std::mutex mutex_;  // guards the members below
    std::condition_variable changed_;
    std::deque<ReceivedFrame> frames_;
    bool ended_ = false;
    std::thread reader_;
};

// A scripted session server on loopback: accepts connections, decodes what the
// client sends and answers as the test says, by hand or through a responder.
class ScriptedPeer {
  public:
    // Listens on 127.0.0.1 on a free port, or on another loopback address and
    // port (a second server beside the first).
    explicit ScriptedPeer(Responder responder = {}, std::string host = "127.0.0.1",
                          std::int32_t port = 0);
    ~ScriptedPeer();
    ScriptedPeer(const ScriptedPeer&) = delete;
    ScriptedPeer& operator=(const ScriptedPeer&) = delete;

    std::int32_t port() const { return port_; }
    KTIPEndPoint endPoint() const { return KTIPEndPoint(host_, port_); }

    // The next connection accepted; none after `timeout`.
    std::shared_ptr<PeerConnection> nextConnection(std::chrono::milliseconds timeout = 5s);
    std::size_t acceptedCount() const;

    // A loopback port on which nothing listens: a connect there is refused.
    static std::int32_t closedPort();

  private:
    void accept();

    const std::shared_ptr<const Responder> responder_;
    const std::string host_;
    int listener_ = -1;
    std::int32_t port_ = 0;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;  // guards the members below
    std::condition_variable accepted_;
    std::deque<std::shared_ptr<PeerConnection>> pending_;
    std::vector<std::shared_ptr<PeerConnection>> all_;
    std::thread acceptor_;
};

// Server messages for the scripts.
std::shared_ptr<const OMClientMessageUp> response(std::int32_t messageId,
                                                  const OMExtensionDescriptor& extension,
                                                  const google::protobuf::Message& payload);
std::shared_ptr<const OMClientMessageUp> acknowledgement(std::int32_t messageId);
// An error response carrying `error` under `errorExtension` (of OMErrorResponse).
std::shared_ptr<const OMClientMessageUp> errorResponse(std::int32_t messageId,
                                                       const OMExtensionDescriptor& errorExtension,
                                                       const google::protobuf::Message& error);
std::shared_ptr<const OMClientMessageUp> push(const OMExtensionDescriptor& extension,
                                              const google::protobuf::Message& payload);

}  // namespace testpeer
