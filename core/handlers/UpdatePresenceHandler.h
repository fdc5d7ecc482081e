#pragma once

#include "core/connection/requests/TimerServicing.h"
#include "core/connection/sessions/Session.h"
#include "core/handlers/OneWayHandler.h"
#include "core/requests/ProfileRequests.h"
#include "platform/di/Injections.h"
#include "platform/error/Error.h"

#include <memory>

// Sets the user's presence on the main session; the acknowledgement ends it. The
// request's client presence is turned into the protocol's status, and the request
// is stamped with the current time on the server's clock.
class UpdatePresenceHandler final : public OneWayHandler<UpdatePresenceRequest> {
  public:
    static void declareInjections(platform::di::Injections<UpdatePresenceHandler>& in) {
        in.inherit<OneWayHandler<UpdatePresenceRequest>>();
        in.property("timerService", &UpdatePresenceHandler::timerService);
    }

    std::shared_ptr<TimerServicing> timerService;

  protected:
    void handleOnSession(Session& session, const UpdatePresenceRequest& request,
                         platform::Error* error) override;

  private:
    void doUpdate(Session& session, const UpdatePresenceRequest& request, platform::Error* error);
};
