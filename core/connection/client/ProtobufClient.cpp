/*
 * Holds at most one current connection and moves data along three paths. Writes go straight down
 * that connection; an arriving message is offered to the collectors on the calling thread and then
 * queued for the listener; a reported close stops the collectors before the delegate hears of it.
 * Two mutexes split the state, one for the collectors and their accepting flag, one for
 * connection, listener and delegate. They are never held together here, and delegate and
 * connection are called with neither held.
 */
#include "core/connection/client/ProtobufClient.h"

#include "core/connection/client/PushFilter.h"
#include "platform/log/Log.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>

namespace {

constexpr std::string_view kLogTag = "ProtobufClient";

std::string describe(const platform::Error& error) {
    return error.domain + " " + std::to_string(error.code) +
           (error.description.empty() ? std::string() : " " + error.description);
}

// A port that does not fit is not wrapped into one that might: the connector
// refuses 0.
std::int32_t narrowedPort(std::int64_t port) {
    // The range is checked before the cast, since 4294967376 (2^32 + 80) would otherwise narrow to
    // port 80; here it gives 0.
    return port >= 1 && port <= 65535 ? static_cast<std::int32_t>(port) : 0;
}

}  // namespace

std::shared_ptr<ProtobufClient> ProtobufClient::create(ConnectionFactory connectionFactory,
                                                       std::weak_ptr<MessageListening> aggregator,
                                                       std::size_t maximumFrameSize) {
    if (!connectionFactory) {
        // The frame limit is captured by value because the factory outlives this call. It applies
        // to the default factory only; a factory passed in sets its own.
        connectionFactory = [maximumFrameSize](const ConnectionConfiguration& configuration) {
            ProtobufConnectionSettings settings;
            settings.keepAliveInterval = configuration.keepAliveInterval;
            settings.maximumFrameSize = maximumFrameSize;
            return ProtobufConnection::create(settings);
        };
    }
    // The constructor is private, which rules out make_shared. Shared ownership is required, as
    // the callbacks and queued jobs rely on weak_from_this().
    return std::shared_ptr<ProtobufClient>(
        new ProtobufClient(std::move(connectionFactory), std::move(aggregator)));
}

ProtobufClient::ProtobufClient(ConnectionFactory connectionFactory,
                               std::weak_ptr<MessageListening> aggregator)
    : connectionFactory_(std::move(connectionFactory)),
      aggregator_(std::move(aggregator)),
      operationQueue_("PushDelivery") {}

ProtobufClient::~ProtobufClient() {
    stopCollectors();
    if (protobufConnection_) {
        protobufConnection_->disconnect();
    }
    // Queued deliveries are for a client that is gone.
    operationQueue_.stop(platform::SerialQueue::PendingJobs::Drop);
}

// Requests are accepted only after the connect has succeeded, so a collector created during the
// attempt is stopped at once. A factory that returns null throws and leaves the client
// disconnected.
void ProtobufClient::connect(const ConnectionConfiguration& configuration, platform::Error* error) {
    // A second connect must not leave the first socket, reader and keep-alive behind.
    disconnect();

    auto connection = connectionFactory_(configuration);
    if (!connection) {
        throw std::logic_error("the connection factory made no connection");
    }
    // Delegate and listener are in place before the connection can report anything.
    connection->setDelegate(weak_from_this());
    // This replaces a listener added earlier, at each connect. An expired aggregator leaves the
    // present listener in place.
    if (!aggregator_.expired()) {
        addListener(aggregator_, std::make_unique<PushFilter>());
    }
    std::shared_ptr<ProtobufClientDelegate> delegate;
    {
        // The connection becomes current before it opens, because the disconnect callback ignores
        // one that is not current. The delegate is locked here but called after the mutex is
        // released, so that it can call back into the client without a deadlock.
        std::lock_guard lock(mutex_);
        protobufConnection_ = connection;
        delegate = delegate_.lock();
    }
    if (delegate) {
        delegate->clientWillOpenConnection(*this, connection->connectionId());
    }

    platform::Error failure;
    connection->connectToEndPoint(
        KTIPEndPoint(configuration.host, narrowedPort(configuration.port)),
        configuration.connectionTimeout, &failure);
    if (failure.isSet()) {
        platform::log::error(kLogTag, "Unmanaged error on connection : " + describe(failure));
        {
            std::lock_guard lock(mutex_);
            // Another thread may have disconnected or connected anew during the wait; its
            // connection must not be cleared here.
            if (protobufConnection_ == connection) {
                protobufConnection_.reset();
            }
        }
        connection->disconnect();
        platform::setError(error, std::move(failure));
        return;
    }
    std::lock_guard lock(collectorsMutex_);
    acceptingRequests_ = true;
}

bool ProtobufClient::connected() const {
    auto connection = currentConnection();
    return connection && connection->isConnected();
}

std::uint64_t ProtobufClient::connectionId() const {
    auto connection = currentConnection();
    return connection ? connection->connectionId() : 0;
}

// The member is emptied before the connection is closed. A disconnect report caused by this close
// therefore fails the identity check and does not reach the delegate as an error.
void ProtobufClient::disconnect() {
    stopCollectors();
    std::shared_ptr<ProtobufConnection> connection;
    {
        std::lock_guard lock(mutex_);
        connection = std::move(protobufConnection_);
    }
    if (connection) {
        connection->disconnect();
    }
}

// Flag and stops change under one lock: a collector created before is stopped here, one created
// after is stopped by createCollector. Stopped collectors stay in the list until removeCollector.
void ProtobufClient::stopCollectors() {
    std::lock_guard lock(collectorsMutex_);
    acceptingRequests_ = false;
    for (const auto& collector : collectors_) {
        collector->stop();
    }
}

// Returns a shared copy, so the connection stays alive for the caller even if another thread
// disconnects meanwhile, and calls on it need no lock.
std::shared_ptr<ProtobufConnection> ProtobufClient::currentConnection() const {
    std::lock_guard lock(mutex_);
    return protobufConnection_;
}

void ProtobufClient::writeRequest(const OMRequest& request) {
    if (auto connection = currentConnection()) {
        connection->sendMessageDown(*ClientMessageBuilder::buildWithRequest(request));
    }
}

void ProtobufClient::writePush(const OMPushDown& push) {
    if (auto connection = currentConnection()) {
        connection->sendMessageDown(*ClientMessageBuilder::buildWithPush(push));
    }
}

// The wrapper is immutable and shared, so a delivery that has already copied the old one finishes
// with it while new deliveries take this one.
void ProtobufClient::addListener(std::weak_ptr<MessageListening> listener,
                                 std::unique_ptr<MessageFiltering> filter) {
    auto wrapper =
        std::make_shared<const MessageListenerWrapper>(std::move(listener), std::move(filter));
    std::lock_guard lock(mutex_);
    listener_ = std::move(wrapper);
}

// Does nothing when another listener has taken the place. A delivery already under way may still
// notify the removed listener after this returns.
void ProtobufClient::removeListener(const MessageListening* listener) {
    std::lock_guard lock(mutex_);
    if (listener_ && listener_->wraps(listener)) {
        listener_.reset();
    }
}

std::shared_ptr<MessageCollector> ProtobufClient::createCollector(
    std::unique_ptr<MessageFiltering> filter) {
    auto collector = std::make_shared<MessageCollector>(std::move(filter));
    std::lock_guard lock(collectorsMutex_);
    collectors_.push_back(collector);
    if (!acceptingRequests_) {
        collector->stop();
    }
    return collector;
}

void ProtobufClient::removeCollector(const std::shared_ptr<MessageCollector>& collector) {
    std::lock_guard lock(collectorsMutex_);
    std::erase(collectors_, collector);
}

std::size_t ProtobufClient::collectorCount() const {
    std::lock_guard lock(collectorsMutex_);
    return collectors_.size();
}

void ProtobufClient::setDelegate(std::weak_ptr<ProtobufClientDelegate> delegate) {
    std::lock_guard lock(mutex_);
    delegate_ = std::move(delegate);
}

void ProtobufClient::protobufConnectionDidReceiveMessage(
    ProtobufConnection& connection, const std::shared_ptr<const OMClientMessageUp>& message) {
    bool collected = false;
    {
        std::lock_guard lock(collectorsMutex_);
        for (const auto& collector : collectors_) {
            // processMessage stands left of the || so that each collector sees the message, even
            // after an earlier one took it.
            collected = collector->processMessage(message) || collected;
        }
    }
    // Only the log line depends on this; the message is still queued for the listener, whose
    // filter decides about it.
    if (message->hasResponse() && !collected) {
        // A second answer to one id, or one after its request gave up waiting: the
        // request has its outcome already.
        platform::log::info(kLogTag, "Dropped response " +
                                         std::to_string(message->response().messageId()) +
                                         ": no request waits for it");
    }
    // Copied now, because the job may run after this connection has been replaced.
    MessageOrigin origin{connection.connectionId(), connection.endPoint()};
    // The reading thread never waits for the listener.
    operationQueue_.async([weakSelf = weak_from_this(), message, origin = std::move(origin)] {
        if (auto self = weakSelf.lock()) {
            self->deliverToListeners(message, origin);
        }
    });
}

// The listener is looked up when the job runs, not when the message arrived, so one installed in
// between receives it. The lock is released before notify, which lets the listener call
// addListener or removeListener.
void ProtobufClient::deliverToListeners(const std::shared_ptr<const OMClientMessageUp>& message,
                                        const MessageOrigin& origin) {
    std::shared_ptr<const MessageListenerWrapper> listener;
    {
        std::lock_guard lock(mutex_);
        listener = listener_;
    }
    if (listener) {
        listener->notify(message, origin);
    }
}

// The identity check keeps a late report from an old connection from stopping the requests of its
// successor. The closed connection stays current, so connectionId() keeps its value until the next
// disconnect or connect.
void ProtobufClient::protobufConnectionDidDisconnectWithError(ProtobufConnection& connection,
                                                              const platform::Error& error) {
    std::shared_ptr<ProtobufClientDelegate> delegate;
    {
        std::lock_guard lock(mutex_);
        if (protobufConnection_.get() != &connection) {
            return;  // a connection this client has already let go
        }
        delegate = delegate_.lock();
    }
    // The waiting requests end now rather than at their time-outs.
    stopCollectors();
    if (delegate) {
        delegate->clientDidCloseConnectionOnError(*this, error);
    }
}
