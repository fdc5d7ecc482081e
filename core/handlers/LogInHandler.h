#pragma once

#include "core/connection/events/AuthenticatedMonitorEvent.h"
#include "core/connection/requests/RequestExecutor.h"
#include "core/connection/requests/TimerServicing.h"
#include "core/connection/sessions/Session.h"
#include "core/handlers/LogInSteps.h"
#include "core/handlers/LoginSettings.h"
#include "core/handlers/TwoWayHandler.h"
#include "core/requests/AccountResults.h"
#include "core/services/ManifestService.h"
#include "core/services/TimerService.h"
#include "platform/di/Injections.h"
#include "platform/error/Error.h"
#include "responses/Response.pb.h"
#include "toolkit/KTEventBus.h"
#include "toolkit/KTGUID.h"

#include <memory>
#include <optional>

// The shape of the three log-ins (password, session token, social network):
//   before: the manifest's minimal version (1025), then the protocol-version check
//           on a one-shot connection, which names the session server (1024 when it
//           names none usable); then what the log-in keeps in the session holder;
//   handle: the log-in request on the main session, the server clock from its
//           answer (0 when none came), the presence set to available, the result;
//   after:  AuthenticatedMonitorEvent with the user id and the session token.
// A log-in differs only in its request, its wait, its result's network and what it
// keeps, which the subclasses give.
template <typename Request>
class LogInHandler : public TwoWayHandler<Request, LoggedInResult> {
    using Base = TwoWayHandler<Request, LoggedInResult>;

  public:
    static void declareInjections(platform::di::Injections<LogInHandler>& in) {
        in.template inherit<Base>();
        in.property("manifestService", &LogInHandler::manifestService);
        in.property("requestExecutor", &LogInHandler::requestExecutor);
        in.property("timerService", &LogInHandler::timerService);
        in.property("serverClock", &LogInHandler::serverClock);
        in.property("eventBus", &LogInHandler::eventBus);
        in.property("loginSettings", &LogInHandler::loginSettings);
    }

    std::shared_ptr<ManifestService> manifestService;
    std::shared_ptr<RequestExecutor> requestExecutor;
    std::shared_ptr<TimerService> timerService;
    std::shared_ptr<TimerServicing> serverClock;
    std::shared_ptr<KTEventBus> eventBus;
    std::shared_ptr<LoginSettings> loginSettings;

  protected:
    // The log-in request of this kind, sent and awaited.
    virtual std::shared_ptr<const OMLoggedInResponse> doLogin(Session& session,
                                                              const Request& request,
                                                              platform::Error* error) = 0;
    // The authentication type of the result.
    virtual std::int32_t networkOf(const Request& request,
                                   const OMLoggedInResponse& answer) const = 0;
    // What the log-in keeps once the checks passed.
    virtual void keepInSessionHolder(const Request& /*request*/) {}
    // The log-in request is over: right after it when it failed, else after the
    // presence update.
    virtual void logInEnded() {}

    void before(const Request& request, platform::Error* error) override {
        if (LogInSteps::checkVersions(*manifestService, *requestExecutor, error)) {
            keepInSessionHolder(request);
        }
    }

    std::shared_ptr<LoggedInResult> handleOnSession(Session& session, const Request& request,
                                                    platform::Error* error) override {
        std::shared_ptr<const OMLoggedInResponse> answer = doLogin(session, request, error);
        timerService->setReferenceTimestamp(answer ? answer->server_timestamp() : 0);
        if (!answer) {
            logInEnded();
            return nullptr;
        }
        LogInSteps::setPresenceAvailable(session, *serverClock, error);
        logInEnded();
        if (platform::isSet(error)) {
            return nullptr;
        }
        auto result = LogInSteps::resultOf(*answer, error);
        if (!result) {
            return nullptr;
        }
        result->network = networkOf(request, *answer);
        userId_ = result->userID;
        sessionToken_ = result->sessionID;
        return result;
    }

    void after(const Request& /*request*/, platform::Error* /*error*/) override {
        if (userId_ && sessionToken_) {
            eventBus->publishEvent(
                std::make_shared<const AuthenticatedMonitorEvent>(*userId_, *sessionToken_));
        }
    }

  private:
    std::optional<KTGUID> userId_;
    std::optional<KTGUID> sessionToken_;
};
