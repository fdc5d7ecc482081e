#pragma once

#include "core/connection/requests/TimerServicing.h"
#include "core/handlers/OneWayHandler.h"
#include "core/requests/AccountRequests.h"
#include "platform/di/Injections.h"
#include "platform/error/Error.h"
#include "toolkit/KTEventBus.h"

#include <memory>

// Ends the main connection. With a presence update it first sets the presence to
// offline, when the main connection is up, and publishes UserLogoutMonitorEvent
// when that went well; the connection is ended whatever the update gave, and its
// error is reported after. No log-out request of the protocol is sent.
class LogoutHandler final : public OneWayHandler<LogoutRequest, HandlerSession::OwnChoice> {
  public:
    static void declareInjections(platform::di::Injections<LogoutHandler>& in) {
        in.inherit<OneWayHandler<LogoutRequest, HandlerSession::OwnChoice>>();
        in.property("eventBus", &LogoutHandler::eventBus);
        in.property("serverClock", &LogoutHandler::serverClock);
    }

    std::shared_ptr<KTEventBus> eventBus;
    std::shared_ptr<TimerServicing> serverClock;

  protected:
    void handleRequest(const LogoutRequest& request, platform::Error* error) override;

  private:
    void doUpdate(Session& session, platform::Error* error);
};
