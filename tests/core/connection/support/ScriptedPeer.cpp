/*
 * Runs a small TCP server inside the test process. An accepting thread wraps each client socket in
 * a PeerConnection, whose own thread cuts the byte stream into frames, lets the responder answer
 * and queues the frames for the test. The test thread takes connections and frames from those
 * queues with time-outs, and may write to a connection at the same time as its responder.
 * Destruction runs the other way: the accepting thread ends first, then the connections with their
 * readers.
 */
#include "tests/core/connection/support/ScriptedPeer.h"

#include "core/connection/framing/ProtobufConnection.h"
#include "responses/Response.pb.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace testpeer {

namespace {

// `port` goes in and out: 0 lets the system pick a free port, and the port really bound is written
// back.
int listenOnLoopback(const std::string& host, std::int32_t& port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        throw std::runtime_error("socket");
    }
    int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    if (::inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1) {
        ::close(fd);
        throw std::runtime_error("not an address: " + host);
    }
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, 64) != 0) {
        ::close(fd);
        throw std::runtime_error("bind or listen");
    }
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return fd;
}

}  // namespace

PeerConnection::PeerConnection(int socket, std::shared_ptr<const Responder> responder)
    : socket_(socket), responder_(std::move(responder)) {
    reader_ = std::thread([this] { read(); });
}

// The shutdown makes a blocked recv() return, so the join can finish. The socket is closed last,
// because its number could be reused while the reader still holds it.
PeerConnection::~PeerConnection() {
    ::shutdown(socket_, SHUT_RDWR);
    if (reader_.joinable()) {
        reader_.join();
    }
    ::close(socket_);
}

void PeerConnection::read() {
    std::string buffer;
    char chunk[64 * 1024];
    for (;;) {
        ssize_t got = ::recv(socket_, chunk, sizeof chunk, 0);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        buffer.append(chunk, static_cast<std::size_t>(got));
        // One recv() may bring part of a frame or several. With a 1-byte prefix announcing 5
        // bytes, a frame takes 6: 4 buffered bytes wait for more, while 14 give two frames and
        // leave 2.
        for (;;) {
            auto bytes =
                std::span(reinterpret_cast<const std::uint8_t*>(buffer.data()), buffer.size());
            platform::Error error;
            auto prefix = ProtobufConnection::readPrefix(bytes, &error);
            if (!prefix || buffer.size() < prefix->size + prefix->length) {
                break;
            }
            ReceivedFrame frame;
            frame.frame = buffer.substr(0, prefix->size + prefix->length);
            frame.message = OMClientMessageDown::parseFromData(
                std::string_view(frame.frame).substr(prefix->size),
                ProtobufConnection::extensionRegistry());
            frame.at = std::chrono::steady_clock::now();
            buffer.erase(0, frame.frame.size());
            // The responder runs before the frame is queued, so a test that gets the frame knows
            // the responder has finished with it. mutex_ is not held here, which leaves the
            // responder free to use the connection. A frame without a decoded message skips the
            // responder but is still queued.
            if (responder_ && *responder_ && frame.message) {
                (*responder_)(*this, frame.message);
            }
            {
                std::lock_guard lock(mutex_);
                frames_.push_back(std::move(frame));
            }
            changed_.notify_all();
        }
    }
    {
        std::lock_guard lock(mutex_);
        ended_ = true;
    }
    changed_.notify_all();
}

std::optional<ReceivedFrame> PeerConnection::nextFrame(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    // The end of the stream wakes the wait too, yet frames that came before it are still handed
    // out first.
    changed_.wait_for(lock, timeout, [this] { return !frames_.empty() || ended_; });
    if (frames_.empty()) {
        return std::nullopt;
    }
    ReceivedFrame frame = std::move(frames_.front());
    frames_.pop_front();
    return frame;
}

std::shared_ptr<const OMRequest> PeerConnection::nextRequest(std::chrono::milliseconds timeout) {
    // One deadline covers all the skipped frames: with 5 s, a push read after 2 s leaves 3 s for
    // the next. A time-out of zero returns null even if a request is queued.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left <= 0ms) {
            return nullptr;
        }
        auto frame = nextFrame(left);
        if (!frame) {
            return nullptr;
        }
        if (frame->message && frame->message->hasRequest()) {
            // Shares ownership with the whole message, so the request inside it stays valid after
            // the frame is gone.
            return std::shared_ptr<const OMRequest>(frame->message, &frame->message->request());
        }
    }
}

void PeerConnection::send(const OMClientMessageUp& message) {
    sendRaw(message.encodeDelimited());
}

void PeerConnection::sendRaw(const std::string& bytes) {
    // Held for the whole buffer, so that frames sent by the test and by the responder cannot
    // interleave. It is separate from mutex_, so a slow write does not hold up the queue.
    std::lock_guard lock(writeMutex_);
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // send() may take only part of the bytes. MSG_NOSIGNAL turns a write to a closed
        // connection into an error instead of a SIGPIPE that would end the test process; the rest
        // is then dropped silently.
        ssize_t done = ::send(socket_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (done < 0 && errno == EINTR) {
            continue;
        }
        if (done <= 0) {
            return;
        }
        sent += static_cast<std::size_t>(done);
    }
}

void PeerConnection::close() {
    ::shutdown(socket_, SHUT_RDWR);
}

bool PeerConnection::waitUntilClosedByClient(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [this] { return ended_; });
}

ScriptedPeer::ScriptedPeer(Responder responder, std::string host, std::int32_t port)
    : responder_(std::make_shared<const Responder>(std::move(responder))),
      host_(std::move(host)),
      port_(port) {
    // Replaces a port of 0 with the bound one before the constructor returns, so port() and
    // endPoint() are usable at once.
    listener_ = listenOnLoopback(host_, port_);
    acceptor_ = std::thread([this] { accept(); });
}

ScriptedPeer::~ScriptedPeer() {
    // Set before the shutdown, so a client accepted at the last moment is closed instead of kept.
    stopping_ = true;
    ::shutdown(listener_, SHUT_RDWR);
    if (acceptor_.joinable()) {
        acceptor_.join();
    }
    ::close(listener_);
    // Declared outside the lock's block, so the connections are released after mutex_ is free:
    // their destructors join readers whose responder may be calling into this peer.
    std::vector<std::shared_ptr<PeerConnection>> connections;
    {
        std::lock_guard lock(mutex_);
        connections = std::move(all_);
        pending_.clear();
    }
}

void ScriptedPeer::accept() {
    for (;;) {
        int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR && !stopping_) {
                continue;
            }
            return;
        }
        if (stopping_) {
            ::close(fd);
            return;
        }
        auto connection = std::make_shared<PeerConnection>(fd, responder_);
        {
            std::lock_guard lock(mutex_);
            pending_.push_back(connection);
            // all_ keeps the connection open until the peer goes, even if the test drops its
            // pointer, and serves as the count of accepted clients.
            all_.push_back(connection);
        }
        accepted_.notify_all();
    }
}

std::shared_ptr<PeerConnection> ScriptedPeer::nextConnection(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    if (!accepted_.wait_for(lock, timeout, [this] { return !pending_.empty(); })) {
        return nullptr;
    }
    auto connection = pending_.front();
    pending_.pop_front();
    return connection;
}

std::size_t ScriptedPeer::acceptedCount() const {
    std::lock_guard lock(mutex_);
    return all_.size();
}

std::int32_t ScriptedPeer::closedPort() {
    std::int32_t port = 0;
    int fd = listenOnLoopback("127.0.0.1", port);
    ::close(fd);
    return port;
}

std::shared_ptr<const OMClientMessageUp> response(std::int32_t messageId,
                                                  const OMExtensionDescriptor& extension,
                                                  const google::protobuf::Message& payload) {
    auto response =
        OMResponse::builder().setMessageId(messageId).setExtension(extension, payload).build();
    return OMClientMessageUp::builder().setResponse(response).build();
}

std::shared_ptr<const OMClientMessageUp> acknowledgement(std::int32_t messageId) {
    return response(messageId, OMResponseRoot::ackResponse(), OMAckResponse::defaultInstance());
}

// The error is nested twice: `error` sits in an OMErrorResponse, which is itself the payload of
// the response.
std::shared_ptr<const OMClientMessageUp> errorResponse(std::int32_t messageId,
                                                       const OMExtensionDescriptor& errorExtension,
                                                       const google::protobuf::Message& error) {
    auto carried = OMErrorResponse::builder().setExtension(errorExtension, error).build();
    return response(messageId, OMResponseRoot::errorResponse(), *carried);
}

std::shared_ptr<const OMClientMessageUp> push(const OMExtensionDescriptor& extension,
                                              const google::protobuf::Message& payload) {
    auto pushUp = OMPushUp::builder().setExtension(extension, payload).build();
    return OMClientMessageUp::builder().setPushUp(pushUp).build();
}

}  // namespace testpeer
