/*
 * Runs one TCP connection through a state that only moves forward, and turns its byte stream into
 * envelopes. connectToEndPoint blocks its caller on stateChanged_ while the connector's callbacks
 * move the state; those callbacks also start the keep-alive and pass a later loss on to the
 * delegate. Incoming bytes are framed, checked for size, decoded with the shared registry and
 * handed to the delegate. mutex_ guards the state, the delegate and the timer, and is released
 * before the connector, the delegate or the timer is called, because their callbacks take it too.
 */
#include "core/connection/framing/ProtobufConnection.h"

#include "core/connection/framing/KeepAlive.h"
#include "platform/log/Log.h"
#include "protocol/runtime/FramePrefix.h"
#include "pushes/PushDown.pb.h"
#include "pushes/PushUp.pb.h"
#include "requests/Request.pb.h"
#include "responses/Response.pb.h"

#include <atomic>
#include <string>
#include <utility>
#include <vector>

namespace {

using ombrel::protocol::FramePrefix;

constexpr std::string_view kLogTag = "ProtobufConnection";
constexpr std::string_view kMalformedPrefix = "Malformed frame length prefix";

// Atomic, so connections made on different threads get different ids. fetch_add returns the old
// value, hence the + 1 in the constructor: the first connection gets id 1.
std::atomic<std::uint64_t> lastConnectionId{0};

platform::Error connectionError(ConnectionError code, std::string description = {}) {
    return platform::Error(std::string(ConnectionErrorDomain), static_cast<int>(code),
                           std::move(description));
}

KTTCPConnector::Bytes toBytes(const std::string& frame) {
    return KTTCPConnector::Bytes(frame.begin(), frame.end());
}

}  // namespace

// The private constructor rules out make_shared. The object must be owned by a shared_ptr, because
// weak_from_this() is what the connector and the timer receive.
std::shared_ptr<ProtobufConnection> ProtobufConnection::create(
    ProtobufConnectionSettings settings) {
    return std::shared_ptr<ProtobufConnection>(new ProtobufConnection(settings));
}

ProtobufConnection::ProtobufConnection(ProtobufConnectionSettings settings)
    : settings_(settings), connectionId_(lastConnectionId.fetch_add(1) + 1) {
    KTTCPConnectorSettings connectorSettings;
    // The connector's own limit covers the prefix and the body of one frame.
    connectorSettings.maximumFrameSize = settings_.maximumFrameSize + FramePrefix::kMaximumSize;
    tcpConnector_ = std::make_unique<KTTCPConnector>(connectorSettings);
}

ProtobufConnection::~ProtobufConnection() {
    // Declared outside the block, so the timer is destroyed after the lock is released and still
    // before the connector member.
    std::unique_ptr<KTTimer> timer;
    {
        std::lock_guard lock(mutex_);
        timer = std::move(keepAliveTimer_);
    }
    // The connector goes with its threads; it tells nobody.
}

const OMExtensionRegistry& ProtobufConnection::extensionRegistry() {
    static const OMExtensionRegistry registry = [] {
        OMExtensionRegistry made;
        OMResponseRoot::registerAllExtensions(made);
        OMPushDownRoot::registerAllExtensions(made);
        OMPushUpRoot::registerAllExtensions(made);
        OMRequestRoot::registerAllExtensions(made);
        return made;
    }();
    return registry;
}

void ProtobufConnection::setDelegate(std::weak_ptr<ProtobufConnectionDelegate> delegate) {
    std::lock_guard lock(mutex_);
    delegate_ = std::move(delegate);
}

std::shared_ptr<ProtobufConnectionDelegate> ProtobufConnection::delegate() const {
    std::lock_guard lock(mutex_);
    return delegate_.lock();
}

void ProtobufConnection::connectToEndPoint(const KTIPEndPoint& endPoint,
                                           std::chrono::milliseconds timeout,
                                           platform::Error* error) {
    // Taken before the open, so time spent inside openConnectionToEndPoint counts too: with a
    // time-out of 15000 ms, an open that takes 2000 ms leaves 13000 ms for the wait.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    {
        std::lock_guard lock(mutex_);
        // Test and change happen under one lock, so of two concurrent calls only one goes on. A
        // disconnect() before the connect leaves the state Down and so uses the object up as well.
        if (state_ != State::Idle) {
            platform::setError(error, connectionError(ConnectionError::NotConnected,
                                                      "A connection is opened only once"));
            return;
        }
        state_ = State::Connecting;
        endPoint_ = endPoint;
    }
    // Cannot move to the constructor: weak_from_this() is empty until create() has put the object
    // into its shared_ptr.
    tcpConnector_->setDelegate(weak_from_this());

    platform::Error refused;
    tcpConnector_->openConnectionToEndPoint(endPoint, timeout, &refused);
    if (refused.isSet()) {
        std::lock_guard lock(mutex_);
        state_ = State::Down;
        platform::setError(error, std::move(refused));
        return;
    }

    std::unique_lock lock(mutex_);
    // The predicate is tested before the first sleep, so a callback that came before this line is
    // not missed. The result is false only when the deadline passes while the state is still
    // Connecting.
    const bool ended =
        stateChanged_.wait_until(lock, deadline, [this] { return state_ != State::Connecting; });
    if (state_ == State::Up) {
        return;
    }
    // The connector keeps the same time-out and may report it first.
    const bool timedOut =
        !ended || (connectError_ &&
                   connectError_->is(KTTCPConnectorErrorDomain,
                                     static_cast<int>(KTTCPConnectorError::ConnectTimedOut)));
    // A disconnect() from another thread ends the wait without setting connectError_; that case
    // reports NotConnected with an empty description.
    platform::Error failure =
        timedOut ? connectionError(ConnectionError::TimedOut)
                 : connectionError(ConnectionError::NotConnected,
                                   connectError_ ? connectError_->description : std::string());
    // Set before the lock is released, so a connect that completes between here and the close is
    // ignored by tcpConnectorDidConnect and starts no keep-alive.
    state_ = State::Down;
    lock.unlock();
    // The socket may still be trying: it goes now, not at its own time-out.
    tcpConnector_->closeConnection();
    platform::setError(error, std::move(failure));
}

void ProtobufConnection::disconnect() {
    {
        std::lock_guard lock(mutex_);
        // Down comes before the other steps. It ends a pending connect wait, makes a
        // startKeepAlive that is still running discard its timer, and keeps a late error callback
        // from reaching the delegate.
        state_ = State::Down;
    }
    stateChanged_.notify_all();
    stopKeepAlive();
    tcpConnector_->closeConnection();
}

bool ProtobufConnection::isConnected() const {
    return tcpConnector_->isConnected();
}

void ProtobufConnection::sendMessageDown(const OMClientMessageDown& message) {
    tcpConnector_->sendData(toBytes(message.encodeDelimited()));
}

void ProtobufConnection::tcpConnectorDidConnect(KTTCPConnector&) {
    {
        std::lock_guard lock(mutex_);
        if (state_ != State::Connecting) {
            // The connect gave up, or a disconnect came first.
            return;
        }
        state_ = State::Up;
    }
    stateChanged_.notify_all();
    // Has to follow the change to Up, since startKeepAlive discards its timer in any other state.
    // The caller of connectToEndPoint may already be sending by now.
    startKeepAlive();
}

void ProtobufConnection::tcpConnectorDidDisconnect(KTTCPConnector&) {
    {
        std::lock_guard lock(mutex_);
        state_ = State::Down;
    }
    stateChanged_.notify_all();
}

void ProtobufConnection::tcpConnectorDidDisconnectWithError(KTTCPConnector&,
                                                            const platform::Error& error) {
    State previous;
    {
        std::lock_guard lock(mutex_);
        // Read and overwritten under one lock, so the choice between the connect wait and the
        // delegate rests on a single state even when disconnect() runs at the same time.
        previous = state_;
        state_ = State::Down;
        if (previous == State::Connecting) {
            connectError_ = error;
        }
    }
    stateChanged_.notify_all();
    // A refused connect ends the connect wait, which reports it; only the close of
    // a connection that was up is the delegate's news.
    if (previous != State::Up) {
        return;
    }
    if (auto owner = delegate()) {
        owner->protobufConnectionDidDisconnectWithError(*this, error);
    }
}

std::optional<ProtobufConnection::Prefix> ProtobufConnection::readPrefix(
    std::span<const std::uint8_t> data, platform::Error* error) {
    // No cap of its own: a length that no message can have is what makes it malformed.
    const FramePrefix prefix = FramePrefix::read(data, FramePrefix::kMaximumLength);
    if (prefix.status == FramePrefix::Status::Complete) {
        // The bytes AC 02, for example, give length 300 and size 2.
        return Prefix{prefix.length, prefix.size};
    }
    if (prefix.status == FramePrefix::Status::Malformed) {
        platform::setError(
            error, connectionError(ConnectionError::MalformedFrame, std::string(kMalformedPrefix)));
    }
    return std::nullopt;  // incomplete: more bytes will tell
}

void ProtobufConnection::tcpConnectorDidReadData(KTTCPConnector& connector,
                                                 std::span<const std::uint8_t> data) {
    // Complete the length prefix, peeking one byte more at a time.
    std::vector<std::uint8_t> peeked;
    std::span<const std::uint8_t> head = data;
    if (!FramePrefix::complete(head, peeked, [&](std::size_t count) {
            return connector.getFirstBytesOfLength(count);
        })) {
        return;  // the connection ended meanwhile
    }
    // Judged from the prefix alone, before the body is read: with the default limit of 67108864, a
    // declared length of 67108865 closes the stream without waiting for that many bytes.
    const FramePrefix prefix = FramePrefix::read(head, settings_.maximumFrameSize);
    if (prefix.status == FramePrefix::Status::Malformed) {
        failStream(ConnectionError::MalformedFrame, std::string(kMalformedPrefix));
        return;
    }
    if (prefix.status == FramePrefix::Status::Oversize) {
        failStream(ConnectionError::FrameTooLarge, "A frame of " + std::to_string(prefix.length) +
                                                       " bytes exceeds the maximum of " +
                                                       std::to_string(settings_.maximumFrameSize));
        return;
    }
    // Peeking left the prefix in the stream, so the read covers both parts: a body of 300 bytes
    // has a prefix of 2 and takes 302.
    const std::size_t frameSize = prefix.size + prefix.length;
    KTTCPConnector::Bytes frame = connector.readMessageOfSize(frameSize);
    // Tested after the read, so that the prefix of an empty frame, the single byte 00, is consumed
    // and the stream stands at the next frame.
    if (frame.size() < frameSize || prefix.length == 0) {
        return;  // ended meanwhile, or an empty frame that carries nothing
    }
    const std::string_view body(reinterpret_cast<const char*>(frame.data()) + prefix.size,
                                prefix.length);
    platform::Error undecodable;
    auto message = OMClientMessageUp::parseFromData(body, extensionRegistry(), &undecodable);
    if (!message) {
        failStream(ConnectionError::UndecodableMessage,
                   "Undecodable server message: " + undecodable.description);
        return;
    }
    if (auto owner = delegate()) {
        owner->protobufConnectionDidReceiveMessage(*this, message);
    }
}

// Leaves state_ as it is. Setting Down here would make tcpConnectorDidDisconnectWithError take the
// close for one this side asked for, and the delegate would not hear of it.
void ProtobufConnection::failStream(ConnectionError code, std::string description) {
    platform::log::error(kLogTag, "CONNECTION - " + description + ", closing");
    stopKeepAlive();
    tcpConnector_->closeConnectionWithError(connectionError(code, std::move(description)));
}

void ProtobufConnection::startKeepAlive() {
    if (settings_.keepAliveInterval <= std::chrono::milliseconds::zero()) {
        return;
    }
    // The connection owns the timer, so a strong pointer in the timer's action would form a cycle
    // and keep both alive.
    std::weak_ptr<ProtobufConnection> weakSelf = weak_from_this();
    auto timer = KTTimer::threadedTimerWithName(
        "KeepAliveTimer",
        [weakSelf] {
            if (auto self = weakSelf.lock()) {
                self->doKeepAlive();
            }
        },
        std::chrono::duration<double>(settings_.keepAliveInterval));
    // Receives whichever timer is not kept, the new one or an earlier one, and destroys it after
    // the lock is released, because the timer's action can take the same lock.
    std::unique_ptr<KTTimer> replaced;
    {
        std::lock_guard lock(mutex_);
        if (state_ != State::Up) {
            replaced = std::move(timer);  // a disconnect came meanwhile
        } else {
            replaced = std::move(keepAliveTimer_);
            keepAliveTimer_ = std::move(timer);
        }
    }
}

void ProtobufConnection::stopKeepAlive() {
    std::unique_ptr<KTTimer> timer;
    {
        std::lock_guard lock(mutex_);
        timer = std::move(keepAliveTimer_);
    }
    if (timer) {
        timer->stopTimerThread();
    }
    // The timer goes here, outside the lock that its action takes.
}

void ProtobufConnection::doKeepAlive() {
    // The disconnect callbacks do not stop the timer; after a close by the peer, the first tick
    // that finds the connector down does.
    if (!isConnected()) {
        stopKeepAlive();
        return;
    }
    // Encoded once and shared by all connections, since the keep-alive holds nothing that differs
    // between them.
    static const std::string frame = KeepAlive::forgeKeepAlive()->encodeDelimited();
    tcpConnector_->sendData(toBytes(frame));
}
