/*
 * Takes a request through its handler along one of two paths: process for two-way requests,
 * processOneWayRequest for those that yield no response. Both get the handler from the factory,
 * put the subclass hooks around the handler's steps and give the handler back to the factory
 * afterwards. The inner methods report through a local error, which the public methods test before
 * the last hook. So afterProcessing runs only when the run set no error.
 */
#include "core/connection/requests/RequestProcessor.h"

#include "core/connection/ConnectionErrors.h"

namespace {

platform::Error noHandlerError(const KTBaseRequest& request) {
    return requestError(RequestError::InternalFailure,
                        "No handler for the request " + request.className() + " (" +
                            RequestHandlerFactory::handlerNameForRequestName(request.className()) +
                            " is unknown)");
}

}  // namespace

// Fills requestHandlerFactory on first use when nothing was injected, so both paths can call this
// without a null check.
RequestHandlerFactory& RequestProcessor::factory() {
    if (!requestHandlerFactory) {
        // Made outside a container: a factory that finds no handler.
        requestHandlerFactory = std::make_shared<RequestHandlerFactory>();
    }
    return *requestHandlerFactory;
}

std::shared_ptr<ResponseBase> RequestProcessor::process(const std::shared_ptr<RequestBase>& request,
                                                        platform::Error* error) {
    if (!request) {
        return nullptr;
    }
    beforeProcessing(*request);
    RequestProcessingContext context(request);
    // The run writes to a fresh local error, so its outcome can be tested whatever the caller
    // passed as `error`.
    platform::Error slot;
    // One pass: a handler runs once per request, whatever it answers.
    invokeRequestHandler(context, slot);
    if (slot.isSet()) {
        platform::setError(error, std::move(slot));
        return nullptr;
    }
    afterProcessing(*request, context.response());
    return context.response();
}

void RequestProcessor::invokeRequestHandler(RequestProcessingContext& context,
                                            platform::Error& error) {
    const std::shared_ptr<RequestBase>& request = context.request();
    std::shared_ptr<RequestHandler> handler = factory().createRequestHandlerForRequest(*request);
    if (!handler) {
        error = noHandlerError(*request);
        return;
    }
    std::shared_ptr<ResponseBase> response = getResponseFromHandler(request, *handler, error);
    // Three outcomes: an error set by the steps is kept as it is, a response without an error goes
    // into the context, and neither of the two becomes InternalFailure. This keeps null from
    // markAsProcessed, which would throw.
    if (!error.isSet()) {
        if (response) {
            context.markAsProcessed(std::move(response));
        } else {
            error = requestError(
                RequestError::InternalFailure,
                "response can't be nil: " +
                    RequestHandlerFactory::handlerNameForRequestName(request->className()) +
                    " answered neither a result nor an error");
        }
    }
    // Reached whether or not the steps set an error; only a missing handler returns earlier, with
    // nothing to give back.
    factory().destroy(handler);
}

// Runs the handler's steps in order and stops at the first that sets the error. An error from the
// handler's afterHandle discards a response already made: the caller gets null and that error.
std::shared_ptr<ResponseBase> RequestProcessor::getResponseFromHandler(
    const std::shared_ptr<RequestBase>& request, RequestHandler& handler, platform::Error& error) {
    beforeHandle(*request);
    handler.beforeHandle(request, &error);
    if (error.isSet()) {
        return nullptr;
    }
    std::shared_ptr<ResponseBase> response = handler.handleWithRequest(request, &error);
    if (error.isSet()) {
        return nullptr;
    }
    handler.afterHandle(request, &error);
    if (error.isSet()) {
        return nullptr;
    }
    afterHandle(*request);
    // The response can still be null here, since invokeRequestHandler tests it only after this
    // method returns; an override has to allow for that.
    afterHandle(*request, response);
    return response;
}

void RequestProcessor::processOneWayRequest(const std::shared_ptr<OneWayRequest>& request,
                                            platform::Error* error) {
    if (!request) {
        return;
    }
    beforeProcessing(*request);
    platform::Error slot;
    dispatchRequestToHandler(request, slot);
    if (slot.isSet()) {
        platform::setError(error, std::move(slot));
        return;
    }
    // A one-way run passes null for the response, so an override of this hook has to accept it.
    afterProcessing(*request, nullptr);
}

void RequestProcessor::dispatchRequestToHandler(const std::shared_ptr<OneWayRequest>& request,
                                                platform::Error& error) {
    std::shared_ptr<OneWayRequestHandler> handler =
        factory().createOneWayRequestHandlerForRequest(*request);
    if (!handler) {
        error = noHandlerError(*request);
        return;
    }
    executeRequest(request, *handler, error);
    factory().destroyOneWayHandler(handler);
}

// The one-way counterpart of getResponseFromHandler: the handler has two steps instead of three,
// and only the afterHandle hook without a response is called.
void RequestProcessor::executeRequest(const std::shared_ptr<OneWayRequest>& request,
                                      OneWayRequestHandler& handler, platform::Error& error) {
    beforeHandle(*request);
    handler.beforeHandle(request, &error);
    if (error.isSet()) {
        return;
    }
    handler.handleWithRequest(request, &error);
    if (error.isSet()) {
        return;
    }
    afterHandle(*request);
}
