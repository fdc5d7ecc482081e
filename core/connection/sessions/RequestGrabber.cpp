/*
 * Sends a request and blocks the calling thread until its response arrives or the timeout passes.
 * Each send has its own collector, listed in collectorsArray_ under the mutex while it waits; the
 * lock isn't held during the wait, so several sends can overlap. sendAndExpect builds on send and
 * sorts the response into the expected extension, a server error or an unexpected answer.
 */
#include "core/connection/sessions/RequestGrabber.h"

#include "core/connection/ConnectionErrors.h"
#include "core/connection/client/ResponseIdFilter.h"
#include "core/connection/requests/ServerResponseError.h"
#include "responses/Response.pb.h"

#include <algorithm>
#include <string>

RequestGrabber::RequestGrabber(std::shared_ptr<ProtobufClient> protobufClient)
    : protobufClient_(std::move(protobufClient)) {}

std::shared_ptr<const OMResponse> RequestGrabber::send(const OMRequest& request,
                                                       std::chrono::milliseconds timeout,
                                                       platform::Error* error) {
    if (!protobufClient_) {
        platform::setError(error, requestError(RequestError::NoResponse));
        return nullptr;
    }
    // The collector is listening before the request leaves, so no answer goes unseen.
    auto collector =
        protobufClient_->createCollector(std::make_unique<ResponseIdFilter>(request.messageId()));
    {
        std::lock_guard lock(mutex_);
        collectorsArray_.push_back(collector);
    }
    // The filter above was built from the request's message id, so the id must be set before the
    // call.
    protobufClient_->writeRequest(request);
    MessageCollector::Message message = collector->nextResult(timeout);
    if (!message) {
        platform::setError(error, requestError(RequestError::NoResponse));
    }
    {
        // The clean-up runs after a timeout as well as after an answer, which is why the null
        // message returns only below it.
        std::lock_guard lock(mutex_);
        std::erase(collectorsArray_, collector);
    }
    protobufClient_->removeCollector(collector);
    if (!message) {
        return nullptr;
    }
    // Shares the envelope's ownership: the response lives inside it.
    return std::shared_ptr<const OMResponse>(message, &message->response());
}

// The expected extension wins; failing that, an error response becomes a Rejected error carrying
// it, and a response with neither gives UnexpectedResponse. When send fails, its own error stands.
std::shared_ptr<const google::protobuf::Message> RequestGrabber::sendAndExpect(
    const OMRequest& request, const OMExtensionDescriptor& extension,
    std::chrono::milliseconds timeout, platform::Error* error) {
    auto response = send(request, timeout, error);
    if (!response) {
        return nullptr;
    }
    if (response->hasExtension(extension)) {
        // Points into the response but shares its ownership, and through it the envelope's, so the
        // extension stays valid after the local `response` is gone.
        return std::shared_ptr<const google::protobuf::Message>(response,
                                                                &response->getExtension(extension));
    }
    if (response->hasExtension(OMResponseRoot::errorResponse())) {
        std::shared_ptr<const OMErrorResponse> serverError(
            response, &response->getExtension(OMResponseRoot::errorResponse()));
        platform::setError(error, ServerResponseError::errorWithServerError(serverError));
        return nullptr;
    }
    platform::setError(error, requestError(RequestError::UnexpectedResponse));
    return nullptr;
}
