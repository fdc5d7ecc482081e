#pragma once

#include "core/connection/sessions/ConnectionRoleRegistry.h"
#include "core/connection/sessions/Session.h"
#include "core/connection/sessions/SessionProvider.h"
#include "core/connection/sessions/SessionSettings.h"
#include "core/connection/sessions/UserSessionHolder.h"
#include "platform/error/Error.h"
#include "toolkit/KTEventBus.h"
#include "toolkit/KTIPEndPoint.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

// The one main connection to the session server, and the one-shot anonymous and
// background sessions. The main connection goes to the server that the version
// check named; its lifecycle goes to the bus, and `connectionRoles`, when given,
// holds it as the main connection while it is up. One-shot connections are
// recorded nowhere: their pushes are nobody's.
class SessionStore {
  public:
    using ProviderFactory = std::function<std::shared_ptr<SessionProvider>()>;

    // `providerFactory` makes each provider (by default a plain one of `settings`).
    SessionStore(SessionSettings settings, std::shared_ptr<KTEventBus> eventBus,
                 std::shared_ptr<UserSessionHolder> userSessionHolder,
                 ProviderFactory providerFactory = {},
                 std::shared_ptr<ConnectionRoleRegistry> connectionRoles = {});
    SessionStore(const SessionStore&) = delete;
    SessionStore& operator=(const SessionStore&) = delete;

    // The default session server, for the one-shot sessions.
    void setDefaultHostAddress(std::string host, std::int64_t port);
    // The session server named by the version check; the next binding goes there.
    void setServerHost(std::string host);

    // A session on the main connection, connecting it first when needed; none and
    // `error` when it cannot be connected (no usable server host included).
    std::unique_ptr<Session> openSession(platform::Error* error);
    // A session on the main connection when it is up; never connects.
    std::unique_ptr<Session> getCurrentSession();
    // Closes the main connection when it is up.
    void endSession();

    // One-shot sessions: to the default server, and to the named server.
    std::unique_ptr<Session> openAnonymousSession(platform::Error* error);
    std::unique_ptr<Session> openBackgroundSession(platform::Error* error);

  private:
    std::optional<KTIPEndPoint> currentEndPoint(platform::Error* error);
    std::optional<KTIPEndPoint> backgroundEndPoint(platform::Error* error);
    std::optional<KTIPEndPoint> randomEndPoint(platform::Error* error);

    const SessionSettings settings_;
    const std::shared_ptr<KTEventBus> eventBus_;
    const std::shared_ptr<UserSessionHolder> userSessionHolder_;
    const ProviderFactory providerFactory_;
    const std::shared_ptr<ConnectionRoleRegistry> connectionRoles_;

    // Held while binding, up to the connect time-out, so that concurrent callers
    // bind once.
    std::recursive_mutex mainSessionLock_;
    const std::shared_ptr<SessionProvider> sessionProvider_;

    std::mutex endPointsMutex_;  // guards the members below
    std::int64_t defaultHostPort_;
    std::string defaultHostAddress_;
    std::optional<std::string> serverHost_;
    std::optional<KTIPEndPoint> currentEndPoint_;
};
