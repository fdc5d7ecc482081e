/*
 * Connects clients to end points and hands out sessions on them. One bound client is shared by all
 * the sessions of createSession, while an anonymous session gets a client that it closes itself.
 * Binding and ending are serialised by bindMutex_, and mutex_ is held only briefly to read or
 * change the client, the delegate and closeUntold_, never while the delegate is called. When both
 * are needed, bindMutex_ is taken first. Reports from a client count only while it is still the
 * bound one.
 */
#include "core/connection/sessions/SessionProvider.h"

#include "core/connection/ConnectionErrors.h"

#include <stdexcept>

SessionProvider::SessionProvider(SessionSettings settings, ClientFactory clientFactory)
    : settings_(std::move(settings)), clientFactory_(std::move(clientFactory)) {}

SessionProvider::~SessionProvider() = default;

std::shared_ptr<SessionProvider> SessionProvider::create(SessionSettings settings,
                                                         ClientFactory clientFactory) {
    if (!clientFactory) {
        // Takes its copy of the frame limit before settings is moved into the provider below.
        clientFactory = [maximumFrameSize = settings.maximumFrameSize] {
            return ProtobufClient::create({}, {}, maximumFrameSize);
        };
    }
    // The shared pointer is needed later: setEndPoint passes weak_from_this() to the client.
    return std::shared_ptr<SessionProvider>(
        new SessionProvider(std::move(settings), std::move(clientFactory)));
}

std::shared_ptr<ProtobufClient> SessionProvider::createClient(const KTIPEndPoint& endPoint,
                                                              platform::Error* error,
                                                              bool enableKeepAlive) {
    auto client = clientFactory_();
    ConnectionConfiguration configuration;
    configuration.host = endPoint.host();
    configuration.port = endPoint.port();
    configuration.connectionTimeout = settings_.connectTimeout;
    configuration.keepAliveInterval =
        enableKeepAlive ? settings_.keepAliveInterval : std::chrono::milliseconds(-1);
    // The caller reads the error as soon as this returns, so the connection attempt has to be
    // finished by then.
    configuration.synchronous = true;
    client->connect(configuration, error);
    return client;
}

void SessionProvider::setEndPoint(const KTIPEndPoint& endPoint,
                                  std::shared_ptr<ClientLifecycleDelegate> lifecycleDelegate,
                                  platform::Error* error) {
    if (!lifecycleDelegate) {
        throw std::invalid_argument("delegate can't be nil");
    }
    std::lock_guard bind(bindMutex_);
    // An existing binding wins: the end point and the delegate passed in are then ignored, and no
    // error is set.
    if (isBound()) {
        return;
    }
    // A connection that has ended says so a moment later, from the socket's threads.
    // Bound anew before that, its close would never be told: the user would seem
    // logged in on a connection the server never saw log in. So it is told now,
    // before the new binding begins, and the replaced client's own report is dropped.
    std::shared_ptr<ProtobufClient> ended;
    std::shared_ptr<ClientLifecycleDelegate> endedDelegate;
    {
        std::lock_guard lock(mutex_);
        if (closeUntold_) {
            // Moving the client out leaves protobufClient_ null, so a late close report from the
            // old client fails the identity test in clientDidCloseConnectionOnError and is not
            // told twice.
            ended = std::move(protobufClient_);
            endedDelegate = lifecycleDelegate_;
            closeUntold_ = false;
        }
        lifecycleDelegate_ = lifecycleDelegate;
    }
    if (ended) {
        ended->setDelegate({});
        endedDelegate->clientDidCloseOnError(platform::Error(
            ConnectionErrorDomain, ConnectionError::NotConnected, "The connection was lost"));
    }
    // bindMutex_ is still held during this call, as in the other delegate calls of this method. A
    // delegate may ask isBound() or createSession(), but calling setEndPoint() or end() from here
    // would lock that mutex again on the same thread.
    lifecycleDelegate->clientDidBeginConnectingToEndPoint(endPoint);

    auto client = clientFactory_();
    // The provider hears of a close from the moment the connection exists.
    client->setDelegate(weak_from_this());
    {
        // Stored before connecting, because both client callbacks compare their sender with
        // protobufClient_ and would ignore the new client otherwise.
        std::lock_guard lock(mutex_);
        protobufClient_ = client;
    }
    ConnectionConfiguration configuration;
    configuration.host = endPoint.host();
    configuration.port = endPoint.port();
    configuration.connectionTimeout = settings_.connectTimeout;
    configuration.keepAliveInterval = settings_.keepAliveInterval;
    platform::Error failure;
    client->connect(configuration, &failure);
    // The client that failed stays in protobufClient_ with closeUntold_ false, so the next binding
    // replaces it without reporting a lost connection that never came up.
    if (failure.isSet()) {
        platform::setError(error, std::move(failure));
        return;
    }
    {
        std::lock_guard lock(mutex_);
        // Unless its close has been told already.
        closeUntold_ = protobufClient_ == client;
    }
    lifecycleDelegate->clientDidConnect();
}

std::unique_ptr<Session> SessionProvider::createSession() {
    std::shared_ptr<ProtobufClient> client;
    {
        std::lock_guard lock(mutex_);
        // The copy keeps the client alive for the new session even if a close callback drops the
        // provider's pointer meanwhile.
        client = protobufClient_;
    }
    if (!client || !client->connected()) {
        return nullptr;
    }
    return std::make_unique<Session>(client, std::make_unique<RequestGrabber>(client), false,
                                     settings_.responseTimeout);
}

std::unique_ptr<Session> SessionProvider::createAnonymousSession(const KTIPEndPoint& endPoint,
                                                                 platform::Error* error) {
    platform::Error failure;
    auto client = createClient(endPoint, &failure, false);
    if (failure.isSet()) {
        platform::setError(error, std::move(failure));
        return nullptr;
    }
    // The true makes the session auto-closeable. Nothing else here keeps this client, so the
    // session has to end its connection.
    return std::make_unique<Session>(client, std::make_unique<RequestGrabber>(client), true,
                                     settings_.responseTimeout);
}

void SessionProvider::end() {
    std::lock_guard bind(bindMutex_);
    std::shared_ptr<ProtobufClient> client;
    std::shared_ptr<ClientLifecycleDelegate> delegate;
    {
        std::lock_guard lock(mutex_);
        client = protobufClient_;
        delegate = lifecycleDelegate_;
    }
    // A client that has already lost its connection is left alone: its close is told by its own
    // callback or by the next setEndPoint.
    if (!client || !client->connected()) {
        return;
    }
    delegate->clientDidBeginClosingConnection();
    client->disconnect();
    {
        std::lock_guard lock(mutex_);
        // This close is told below as a wanted one, so the next binding must not report it as a
        // loss.
        closeUntold_ = false;
    }
    delegate->clientDidCloseConnection();
}

bool SessionProvider::isBound() const {
    std::lock_guard lock(mutex_);
    return protobufClient_ && protobufClient_->connected();
}

void SessionProvider::clientWillOpenConnection(ProtobufClient& client, std::uint64_t connectionId) {
    std::shared_ptr<ClientLifecycleDelegate> delegate;
    {
        std::lock_guard lock(mutex_);
        if (protobufClient_.get() != &client) {
            return;
        }
        delegate = lifecycleDelegate_;
    }
    if (delegate) {
        delegate->clientWillOpenConnection(connectionId);
    }
}

void SessionProvider::clientDidCloseConnectionOnError(ProtobufClient& client,
                                                      const platform::Error& error) {
    std::shared_ptr<ProtobufClient> dropped;
    std::shared_ptr<ClientLifecycleDelegate> delegate;
    {
        std::lock_guard lock(mutex_);
        if (protobufClient_.get() != &client) {
            return;
        }
        // Keeps the client alive until this method returns, although the provider gives up its
        // reference while that client is still calling.
        dropped = std::move(protobufClient_);
        delegate = lifecycleDelegate_;
        closeUntold_ = false;
    }
    dropped->setDelegate({});
    if (delegate) {
        delegate->clientDidCloseOnError(error);
    }
}
