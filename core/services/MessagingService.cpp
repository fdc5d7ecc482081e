/*
 * Passes a service's requests to its executor, either queued with the identifier answered at once,
 * or run on the calling thread with the result answered.
 */
#include "core/services/MessagingService.h"

#include "core/connection/ConnectionErrors.h"

#include <stdexcept>

namespace {

// The identifier is the caller's handle on the request, so there must be one.
template <typename Request>
const Request& given(const std::shared_ptr<Request>& request) {
    // Thrown on the caller's thread before anything is queued, so a null request never reaches the
    // executor from the two queued forms.
    if (!request) {
        throw std::invalid_argument("request can't be nil");
    }
    return *request;
}

}  // namespace

KTRequestIdentifier MessagingService::processAsyncRequest(
    std::shared_ptr<RequestBase> request, std::weak_ptr<KTAsyncRequestDelegate> delegate) {
    // Read before the dispatch, because std::move leaves `request` empty; the copy is what the
    // caller gets back.
    KTRequestIdentifier identifier = given(request).requestIdentifier();
    executor->dispatchBaseAsync(std::move(request), std::move(delegate));
    return identifier;
}

KTRequestIdentifier MessagingService::processAsyncOneWayRequest(
    std::shared_ptr<OneWayRequest> request, std::weak_ptr<KTAsyncRequestDelegate> delegate) {
    KTRequestIdentifier identifier = given(request).requestIdentifier();
    executor->dispatchOneWayAsync(std::move(request), std::move(delegate));
    return identifier;
}

std::shared_ptr<ResponseBase> MessagingService::processBaseRequest(
    const std::shared_ptr<RequestBase>& request, platform::Error* error) {
    return executor->dispatchBase(request, error);
}

void MessagingService::reportWrongResultClass(const RequestBase& request, platform::Error* error) {
    // Runs when a response did arrive but the cast to the expected class failed, so a null result
    // still comes with a filled error.
    platform::setError(error, requestError(RequestError::UnexpectedResponse,
                                           "the handler of " + request.className() +
                                               " answered a result of another class"));
}
