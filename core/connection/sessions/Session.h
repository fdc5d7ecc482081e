#pragma once

#include "core/connection/client/ProtobufClient.h"
#include "core/connection/sessions/RequestGrabber.h"
#include "envelope/ClientCommon.pb.h"
#include "platform/error/Error.h"
#include "protocol/runtime/OMExtension.h"

#include <google/protobuf/message.h>

#include <chrono>
#include <memory>

// A request-and-response channel over one client and one grabber. A session is
// used by one caller at a time. An auto-closeable session (anonymous, background,
// anonymous conference) closes its connection after its one request, whatever
// the outcome, and when it is dropped unclosed.
class Session {
  public:
    Session(std::shared_ptr<ProtobufClient> protobufClient, std::unique_ptr<RequestGrabber> grabber,
            bool isAutoCloseable, std::chrono::milliseconds responseTimeout);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // A one-way request: waits for the acknowledgement only.
    void request(const OMRequest& request, platform::Error* error);

    // The payload of `extension` in the response, waiting the default time or `timeout`.
    std::shared_ptr<const google::protobuf::Message> request(const OMRequest& request,
                                                             const OMExtensionDescriptor& extension,
                                                             platform::Error* error);
    std::shared_ptr<const google::protobuf::Message> request(const OMRequest& request,
                                                             const OMExtensionDescriptor& extension,
                                                             std::chrono::milliseconds timeout,
                                                             platform::Error* error);
    template <class Payload>
    std::shared_ptr<const Payload> request(const OMRequest& outgoing,
                                           const OMExtension<OMResponse, Payload>& extension,
                                           platform::Error* error) {
        return this->request(outgoing, extension, responseTimeout_, error);
    }
    template <class Payload>
    std::shared_ptr<const Payload> request(const OMRequest& request,
                                           const OMExtension<OMResponse, Payload>& extension,
                                           std::chrono::milliseconds timeout,
                                           platform::Error* error) {
        return std::static_pointer_cast<const Payload>(this->request(
            request, static_cast<const OMExtensionDescriptor&>(extension), timeout, error));
    }

    // A client push; nothing is awaited and it does not close the session.
    void push(const OMPushDown& push);

    void close();
    bool isClosed() const { return isClosed_; }
    bool isAutoCloseable() const { return isAutoCloseable_; }
    const std::shared_ptr<ProtobufClient>& client() const { return protobufClient_; }

  private:
    std::shared_ptr<ProtobufClient> protobufClient_;
    std::unique_ptr<RequestGrabber> grabber_;
    const bool isAutoCloseable_;
    const std::chrono::milliseconds responseTimeout_;
    bool isClosed_ = false;
};
