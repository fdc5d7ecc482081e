#pragma once

#include "core/connection/requests/OneWayRequestHandler.h"
#include "core/connection/sessions/Session.h"
#include "core/connection/sessions/SessionStore.h"
#include "core/handlers/HandlerSession.h"
#include "core/handlers/TypedHandlerSupport.h"
#include "platform/di/Injections.h"
#include "platform/error/Error.h"

#include <memory>

// The base of the handlers of one-way requests, shaped as TwoWayHandler, without a
// result: before() first, then handleRequest() when no error is set. The processor
// runs no after-step for one-way requests, so a handler that must act after its
// work does so at the end of handleOnSession().
//
//   class UpdatePresenceHandler final : public OneWayHandler<UpdatePresenceRequest> {
//     protected:
//       void handleOnSession(Session& session, const UpdatePresenceRequest& request,
//                            platform::Error* error) override;
//   };
template <typename Request, HandlerSession Kind = HandlerSession::Main>
class OneWayHandler : public OneWayRequestHandler {
  public:
    using RequestType = Request;
    static constexpr HandlerSession kSession = Kind;

    static void declareInjections(platform::di::Injections<OneWayHandler>& in) {
        in.property("sessionStore", &OneWayHandler::sessionStore);
    }

    void beforeHandle(const std::shared_ptr<OneWayRequest>& request, platform::Error* error) final {
        if (auto typed = handlers_detail::typedRequest<Request>(request, error)) {
            before(*typed, error);
        }
    }

    void handleWithRequest(const std::shared_ptr<OneWayRequest>& request,
                           platform::Error* error) final {
        if (auto typed = handlers_detail::typedRequest<Request>(request, error)) {
            handleRequest(*typed, error);
        }
    }

    std::shared_ptr<SessionStore> sessionStore;

  protected:
    virtual void before(const Request& /*request*/, platform::Error* /*error*/) {}

    // Opens the handler's session and runs handleOnSession() on it.
    virtual void handleRequest(const Request& request, platform::Error* error) {
        std::unique_ptr<Session> session = openHandlerSession(sessionStore.get(), Kind, error);
        if (session) {
            handleOnSession(*session, request, error);
        }
    }

    virtual void handleOnSession(Session& /*session*/, const Request& /*request*/,
                                 platform::Error* /*error*/) {}
};
