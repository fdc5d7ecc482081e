#pragma once

#include "core/connection/client/MessageCollector.h"
#include "core/connection/client/ProtobufClient.h"
#include "envelope/ClientCommon.pb.h"
#include "platform/error/Error.h"
#include "protocol/runtime/OMExtension.h"

#include <google/protobuf/message.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

// Turns the message stream of a client into a blocking call: sends one request
// and waits for the response with its message id, the time-out, or the end of
// the connection, whichever comes first.
class RequestGrabber {
  public:
    explicit RequestGrabber(std::shared_ptr<ProtobufClient> protobufClient);

    // The response, or none with "RequestErrorDomain" 128.
    std::shared_ptr<const OMResponse> send(const OMRequest& request,
                                           std::chrono::milliseconds timeout,
                                           platform::Error* error);

    // The payload of `extension` in the response; none with 128, with a
    // ServerResponseError (130) for an error response, or with 129 for a response
    // that carries neither.
    std::shared_ptr<const google::protobuf::Message> sendAndExpect(
        const OMRequest& request, const OMExtensionDescriptor& extension,
        std::chrono::milliseconds timeout, platform::Error* error);

    template <class Payload>
    std::shared_ptr<const Payload> sendAndExpect(const OMRequest& request,
                                                 const OMExtension<OMResponse, Payload>& extension,
                                                 std::chrono::milliseconds timeout,
                                                 platform::Error* error) {
        auto payload = sendAndExpect(request, static_cast<const OMExtensionDescriptor&>(extension),
                                     timeout, error);
        return std::static_pointer_cast<const Payload>(payload);
    }

    const std::shared_ptr<ProtobufClient>& protobufClient() const { return protobufClient_; }

  private:
    const std::shared_ptr<ProtobufClient> protobufClient_;
    std::mutex mutex_;  // guards collectorsArray_
    std::vector<std::shared_ptr<MessageCollector>> collectorsArray_;
};
