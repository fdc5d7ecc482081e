#pragma once

#include "envelope/ClientCommon.pb.h"
#include "protocol/runtime/OMExtension.h"

#include <cstdint>
#include <memory>

// Numbers requests and wraps payloads in their envelopes. The message id comes
// from one counter for the whole process, so ids are unique across connections.
class MessageExtensions {
  public:
    // The next message id: 1 first, never the same twice across threads; after
    // 2147483647 it goes on at -2147483648.
    static std::int32_t nextId();

    // A request carrying `payload` under `extension` and a fresh message id, taken now.
    template <class Payload>
    static std::shared_ptr<const OMRequest> toRequest(
        const Payload& payload, const OMExtension<OMRequest, Payload>& extension) {
        return buildRequest(extension, payload);
    }
    template <class Payload>
    static std::shared_ptr<const OMRequest> buildRequest(
        const OMExtension<OMRequest, Payload>& extension, const Payload& payload) {
        return OMRequest::builder().setMessageId(nextId()).setExtension(extension, payload).build();
    }

    // A client push carrying `payload` under `extension`; pushes have no message id.
    template <class Payload>
    static std::shared_ptr<const OMPushDown> buildPushDown(
        const OMExtension<OMPushDown, Payload>& extension, const Payload& payload) {
        return OMPushDown::builder().setExtension(extension, payload).build();
    }
};
