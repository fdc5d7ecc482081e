#pragma once

#include "core/connection/client/ProtobufClient.h"
#include "core/connection/client/ProtobufClientDelegate.h"
#include "core/connection/sessions/ClientLifecycleDelegate.h"
#include "core/connection/sessions/Session.h"
#include "core/connection/sessions/SessionSettings.h"
#include "platform/error/Error.h"
#include "toolkit/KTIPEndPoint.h"

#include <functional>
#include <memory>
#include <mutex>

// Binds one server end point: makes and connects its client, makes sessions on
// it, and tells a lifecycle delegate when the connection begins, comes up,
// closes or breaks. Also makes the one-shot sessions, on clients of their own.
class SessionProvider : public ProtobufClientDelegate,
                        public std::enable_shared_from_this<SessionProvider> {
  public:
    using ClientFactory = std::function<std::shared_ptr<ProtobufClient>()>;

    // `clientFactory` makes each client (by default a plain one with no listener).
    static std::shared_ptr<SessionProvider> create(SessionSettings settings,
                                                   ClientFactory clientFactory = {});
    ~SessionProvider() override;

    // Binds and connects, unless already bound. A missing delegate is a
    // programming error (std::invalid_argument "delegate can't be nil").
    void setEndPoint(const KTIPEndPoint& endPoint,
                     std::shared_ptr<ClientLifecycleDelegate> lifecycleDelegate,
                     platform::Error* error);
    // A new client connecting to `endPoint`, returned whatever the outcome.
    std::shared_ptr<ProtobufClient> createClient(const KTIPEndPoint& endPoint,
                                                 platform::Error* error, bool enableKeepAlive);

    // A session on the bound client; none when not bound.
    std::unique_ptr<Session> createSession();
    // A one-shot session on a new client of its own, without keep-alive; none and
    // `error` when it cannot connect.
    std::unique_ptr<Session> createAnonymousSession(const KTIPEndPoint& endPoint,
                                                    platform::Error* error);

    // Closes the bound connection, telling the delegate; the client is kept.
    void end();
    bool isBound() const;

    // ProtobufClientDelegate: the bound client is about to open a connection.
    void clientWillOpenConnection(ProtobufClient& client, std::uint64_t connectionId) override;
    // ProtobufClientDelegate: the peer or the network closed the bound connection.
    void clientDidCloseConnectionOnError(ProtobufClient& client,
                                         const platform::Error& error) override;

  private:
    SessionProvider(SessionSettings settings, ClientFactory clientFactory);

    const SessionSettings settings_;
    const ClientFactory clientFactory_;
    // Serialises binding and ending, which call out to the delegate.
    std::mutex bindMutex_;
    mutable std::mutex mutex_;  // guards the members below
    std::shared_ptr<ProtobufClient> protobufClient_;
    std::shared_ptr<ClientLifecycleDelegate> lifecycleDelegate_;
    // The bound connection came up, and its close has not been told yet.
    bool closeUntold_ = false;
};
