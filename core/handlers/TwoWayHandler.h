#pragma once

#include "core/connection/requests/RequestHandler.h"
#include "core/connection/sessions/Session.h"
#include "core/connection/sessions/SessionStore.h"
#include "core/handlers/HandlerSession.h"
#include "core/handlers/TypedHandlerSupport.h"
#include "platform/di/Injections.h"
#include "platform/error/Error.h"

#include <memory>
#include <type_traits>

// The base of the handlers of two-way requests: it takes the request in the
// handler's own class, opens the session of the handler's kind and hands both to
// the handler's own step, so that a handler holds only what it sends and how it
// turns the answer into its result:
//
//   class CheckMailAvailabilityHandler final
//       : public TwoWayHandler<CheckMailAvailabilityRequest, BooleanResult,
//                              HandlerSession::Anonymous> {
//     protected:
//       std::shared_ptr<BooleanResult> handleOnSession(
//           Session& session, const CheckMailAvailabilityRequest& request,
//           platform::Error* error) override;
//   };
//
// The session's wait already turns the answers into the request errors: none in
// time is 128, a response without the expected payload 129, the server's error
// response 130 carrying it (ServerResponseError). The base makes sure that a result
// made together with an error is dropped, so the caller sees the error alone.
//
// Steps, as the request processor calls them: before() first; handleRequest() when
// no error is set; after() when still none is set. The first error stops the chain.
// A handler that opens its own session (HandlerSession::OwnChoice) overrides
// handleRequest() instead of handleOnSession().
//
// The container fills `sessionStore`; a handler that needs more declares its own
// table beginning with `in.inherit<TwoWayHandler<...>>()`.
template <typename Request, typename Result, HandlerSession Kind = HandlerSession::Main>
class TwoWayHandler : public RequestHandler {
    // The screens take the result in the class the request names, so a handler that
    // answers with another one would fail at run time: it fails here instead.
    static_assert(std::is_same_v<typename Request::Answer, Result>,
                  "the request names another result class than its handler answers with: "
                  "OMBREL_REQUEST(Name, TwoWay, Result)");

  public:
    using RequestType = Request;
    using ResultType = Result;
    static constexpr HandlerSession kSession = Kind;

    static void declareInjections(platform::di::Injections<TwoWayHandler>& in) {
        in.property("sessionStore", &TwoWayHandler::sessionStore);
    }

    void beforeHandle(const std::shared_ptr<RequestBase>& request, platform::Error* error) final {
        if (auto typed = handlers_detail::typedRequest<Request>(request, error)) {
            before(*typed, error);
        }
    }

    std::shared_ptr<ResponseBase> handleWithRequest(const std::shared_ptr<RequestBase>& request,
                                                    platform::Error* error) final {
        platform::Error slot;
        std::shared_ptr<Result> result;
        if (auto typed = handlers_detail::typedRequest<Request>(request, &slot)) {
            result = handleRequest(*typed, &slot);
        }
        if (slot.isSet()) {
            platform::setError(error, std::move(slot));
            return nullptr;
        }
        return result;
    }

    void afterHandle(const std::shared_ptr<RequestBase>& request, platform::Error* error) final {
        if (auto typed = handlers_detail::typedRequest<Request>(request, error)) {
            after(*typed, error);
        }
    }

    std::shared_ptr<SessionStore> sessionStore;

  protected:
    virtual void before(const Request& /*request*/, platform::Error* /*error*/) {}

    // Opens the handler's session and runs handleOnSession() on it.
    virtual std::shared_ptr<Result> handleRequest(const Request& request, platform::Error* error) {
        std::unique_ptr<Session> session = openHandlerSession(sessionStore.get(), Kind, error);
        if (!session) {
            return nullptr;
        }
        return handleOnSession(*session, request, error);
    }

    // The handler's own work on its open session: its do… step, then its result.
    virtual std::shared_ptr<Result> handleOnSession(Session& /*session*/,
                                                    const Request& /*request*/,
                                                    platform::Error* /*error*/) {
        return nullptr;
    }

    virtual void after(const Request& /*request*/, platform::Error* /*error*/) {}
};
