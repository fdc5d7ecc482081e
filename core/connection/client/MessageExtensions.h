#pragma once

#include "envelope/ClientCommon.pb.h"
#include "protocol/runtime/OMExtension.h"

#include <cstdint>
#include <memory>

// Numbers requests and wraps payloads in their envelopes. The message id comes
// from one counter for the whole process, so ids are unique across connections.
class MessageExtensions {
  public:
    // The next message id: 1 first, never the same twice across threads, always
    // positive: after 2147483647 it starts again at 1.
    static std::int32_t nextId();
    // The id that follows `last` by that rule.
    static std::int32_t idAfter(std::int32_t last);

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
