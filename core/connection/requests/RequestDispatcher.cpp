/*
 * Wraps each run through the request processor in hooks: one before it, one after it and, when a
 * two-way request yields a response, another before that response goes back.
 */
#include "core/connection/requests/RequestDispatcher.h"

RequestProcessor& RequestDispatcher::processor() {
    // An injected processor is kept; without one, the first run makes it.
    if (!requestProcessor) {
        requestProcessor = std::make_shared<RequestProcessor>();
    }
    return *requestProcessor;
}

std::shared_ptr<ResponseBase> RequestDispatcher::sendBase(
    const std::shared_ptr<RequestBase>& request, platform::Error* error) {
    beforeSendingRequest(*request);
    std::shared_ptr<ResponseBase> response = processor().process(request, error);
    afterSendingRequest(*request);
    if (response) {
        beforeReturningResponse(*request);
    }
    return response;
}

void RequestDispatcher::send(const std::shared_ptr<OneWayRequest>& request,
                             platform::Error* error) {
    beforeSendingRequest(*request);
    processor().processOneWayRequest(request, error);
    afterSendingRequest(*request);
}
