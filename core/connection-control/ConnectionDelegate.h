#pragma once

#include "core/connection-control/ConnectionState.h"
#include "platform/error/Error.h"

#include <cstdint>
#include <string>

// The observer of a log-in (the log-in screen) and of the background reconnections
// (the application delegate). Calls come on the main thread, except isReachable,
// which the background reconnection asks on the connection thread that saw the
// loss: its answer must be at hand without waiting.
class ConnectionDelegate {
  public:
    virtual ~ConnectionDelegate() = default;
    virtual void connectionDidBeginWithType(AuthenticationType /*type*/) {}
    virtual void connectionDidSucceedWithType(AuthenticationType /*type*/) {}
    virtual void connectionWithTypeDidFailedWithCause(AuthenticationType /*type*/,
                                                      std::int32_t /*cause*/) {}
    // The query string to open the social network's log-in page with.
    virtual void connectionNeedAuthenticationWithParams(const std::string& /*params*/) {}
    virtual bool isReachable() { return false; }
};

// The observer of a log-out with presence: told exactly one of the two, on the main
// thread.
class DisconnectionDelegate {
  public:
    virtual ~DisconnectionDelegate() = default;
    virtual void disconnectionDidSucceed() = 0;
    virtual void disconnectionDidFailedWithError(const platform::Error& error) = 0;
};
