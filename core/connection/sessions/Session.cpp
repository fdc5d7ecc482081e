/*
 * Runs one request at a time over a client through its grabber, and ends the connection when the
 * session's role asks for it. The acknowledgement form and the default-time form both lead to the
 * request with an explicit time-out, which calls the grabber and then closes an auto-closeable
 * session. Closing drops both the client and the grabber, so their being null is what later
 * requests and pushes test.
 */
#include "core/connection/sessions/Session.h"

#include "core/connection/ConnectionErrors.h"
#include "responses/Response.pb.h"

#include <string>

Session::Session(std::shared_ptr<ProtobufClient> protobufClient,
                 std::unique_ptr<RequestGrabber> grabber, bool isAutoCloseable,
                 std::chrono::milliseconds responseTimeout)
    : protobufClient_(std::move(protobufClient)),
      grabber_(std::move(grabber)),
      isAutoCloseable_(isAutoCloseable),
      responseTimeout_(responseTimeout) {}

Session::~Session() {
    // A session that is not auto-closeable leaves its client connected here, because other
    // sessions may share it.
    if (isAutoCloseable_ && !isClosed_) {
        close();
    }
}

void Session::request(const OMRequest& request, platform::Error* error) {
    // Collected locally because the outcome has to be tested here. A null acknowledgement without
    // an error becomes GrabberNoAcknowledgement, so silence never passes for success.
    platform::Error failure;
    auto acknowledgement = this->request(request, OMResponseRoot::ackResponse(), &failure);
    if (!acknowledgement && !failure.isSet()) {
        failure = platform::Error(GrabberErrorDomain, GrabberNoAcknowledgement);
    }
    if (failure.isSet()) {
        platform::setError(error, std::move(failure));
    }
}

std::shared_ptr<const google::protobuf::Message> Session::request(
    const OMRequest& request, const OMExtensionDescriptor& extension, platform::Error* error) {
    return this->request(request, extension, responseTimeout_, error);
}

std::shared_ptr<const google::protobuf::Message> Session::request(
    const OMRequest& request, const OMExtensionDescriptor& extension,
    std::chrono::milliseconds timeout, platform::Error* error) {
    std::shared_ptr<const google::protobuf::Message> payload;
    if (grabber_) {
        payload = grabber_->sendAndExpect(request, extension, timeout, error);
    } else {
        // Closed: as if the connection had gone.
        platform::setError(error, requestError(RequestError::NoResponse));
    }
    // Runs after a failure too, so a second request on such a session finds no grabber and gets
    // NoResponse.
    if (isAutoCloseable_) {
        close();
    }
    return payload;
}

void Session::push(const OMPushDown& push) {
    if (protobufClient_) {
        protobufClient_->writePush(push);
    }
}

// May be called repeatedly: after the first call the pointers are null and nothing is disconnected
// twice.
void Session::close() {
    if (protobufClient_) {
        protobufClient_->disconnect();
    }
    protobufClient_.reset();
    grabber_.reset();
    isClosed_ = true;
}
