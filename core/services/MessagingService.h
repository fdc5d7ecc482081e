#pragma once

#include "core/connection/requests/OneWayRequest.h"
#include "core/connection/requests/RequestBase.h"
#include "core/connection/requests/RequestExecutor.h"
#include "core/connection/requests/ResponseBase.h"
#include "platform/di/Injections.h"
#include "platform/error/Error.h"
#include "toolkit/KTAsyncRequestDelegate.h"
#include "toolkit/KTBaseService.h"
#include "toolkit/KTRequestIdentifier.h"

#include <memory>

// The base of the services through which screens send requests: a service turns a
// call into a request value and hands it to its own executor, which runs the
// request's handler on the executor's queue and calls the delegate back on the main
// thread. Each service gets an executor of its own, so requests of one service run
// one at a time, in the order given.
//
// A service may pass itself as the delegate: the two callbacks do nothing unless a
// service overrides them. Subclasses that need more from the container extend the
// table with `in.inherit<MessagingService>()`.
class MessagingService : public KTBaseService, public KTAsyncRequestDelegate {
  public:
    static void declareInjections(platform::di::Injections<MessagingService>& in) {
        in.property("executor", &MessagingService::executor);
    }

    // Queues a two-way request and answers its identifier at once; the outcome
    // reaches `delegate` on the main thread. A missing request is a programming
    // error (std::invalid_argument).
    KTRequestIdentifier processAsyncRequest(std::shared_ptr<RequestBase> request,
                                            std::weak_ptr<KTAsyncRequestDelegate> delegate);
    // The same for a one-way request: success comes with an empty result.
    KTRequestIdentifier processAsyncOneWayRequest(std::shared_ptr<OneWayRequest> request,
                                                  std::weak_ptr<KTAsyncRequestDelegate> delegate);

    // Runs the request on the caller's thread and blocks until its handler is done:
    // the result, or none with `error` filled.
    std::shared_ptr<ResponseBase> processBaseRequest(const std::shared_ptr<RequestBase>& request,
                                                     platform::Error* error);
    // The same, for callers that expect one result class: a result of another class
    // is the failure "RequestErrorDomain" 129, as a wrong payload is.
    template <typename Result>
    std::shared_ptr<Result> processBaseRequest(const std::shared_ptr<RequestBase>& request,
                                               platform::Error* error);

    void requestWithIdDidSucceedWithResult(const KTRequestIdentifier& /*identifier*/,
                                           const std::any& /*result*/) override {}
    void requestWithIdDidFailWithError(const KTRequestIdentifier& /*identifier*/,
                                       const platform::Error& /*error*/) override {}

    std::shared_ptr<RequestExecutor> executor;

  private:
    static void reportWrongResultClass(const RequestBase& request, platform::Error* error);
};

template <typename Result>
std::shared_ptr<Result> MessagingService::processBaseRequest(
    const std::shared_ptr<RequestBase>& request, platform::Error* error) {
    std::shared_ptr<ResponseBase> response = processBaseRequest(request, error);
    if (!response) {
        return nullptr;
    }
    auto result = std::dynamic_pointer_cast<Result>(response);
    if (!result) {
        reportWrongResultClass(*request, error);
    }
    return result;
}
