#pragma once

#include "core/connection/requests/RequestExecutor.h"
#include "core/handlers/LoginSettings.h"
#include "core/handlers/TwoWayHandler.h"
#include "core/requests/AccountRequests.h"
#include "core/requests/AccountResults.h"
#include "platform/di/Injections.h"
#include "platform/error/Error.h"

#include <memory>

// The background reconnection: whole token log-ins, each with its own checks, run
// at once on this thread through the handler's own executor, a short pause apart,
// until one succeeds or the tries are spent; then the last try's error.
class ReconnectHandler final
    : public TwoWayHandler<ReconnectRequest, LoggedInResult, HandlerSession::OwnChoice> {
  public:
    static void declareInjections(platform::di::Injections<ReconnectHandler>& in) {
        in.inherit<TwoWayHandler<ReconnectRequest, LoggedInResult, HandlerSession::OwnChoice>>();
        in.property("executor", &ReconnectHandler::executor);
        in.property("loginSettings", &ReconnectHandler::loginSettings);
    }

    std::shared_ptr<RequestExecutor> executor;
    std::shared_ptr<LoginSettings> loginSettings;

  protected:
    std::shared_ptr<LoggedInResult> handleRequest(const ReconnectRequest& request,
                                                  platform::Error* error) override;
};
