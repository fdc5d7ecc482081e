// Feeds arbitrary bytes to the decoder of the server's messages, with the registry of
// the connection. Whatever the bytes, decoding must end in a message or an error, and
// a decoded message must encode to bytes that decode to the same message again: what
// the client reads it can always write back unchanged.
#include "envelope/ClientCommon.pb.h"
#include "platform/error/Error.h"
#include "tests/protocol/support/ConnectionRegistry.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

[[noreturn]] void fail() {
    std::abort();
}

void touchPayloads(const OMClientMessageUp& message) {
    if (message.hasResponse()) {
        const OMResponse& response = message.response();
        if (response.hasExtension(OMResponseRoot::errorResponse())) {
            (void)response.getExtension(OMResponseRoot::errorResponse()).getFirstExtension();
        }
        (void)response.getFirstExtension();
    }
    if (message.hasPushUp()) {
        const OMPushUp& push = message.pushUp();
        if (push.hasExtension(OMPushUpRoot::systemPushUp())) {
            (void)push.getExtension(OMPushUpRoot::systemPushUp()).getFirstExtension();
        }
        if (push.hasExtension(OMPushUpRoot::errorPushUp())) {
            (void)push.getExtension(OMPushUpRoot::errorPushUp()).getFirstExtension();
        }
        (void)push.getFirstExtension();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const OMExtensionRegistry& registry = connectionRegistry();
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    platform::Error error;
    auto message = OMClientMessageUp::parseFromData(input, registry, &error);
    if (!message) {
        if (error.domain.empty()) {
            fail();
        }
        return 0;
    }
    touchPayloads(*message);

    const std::string once = message->encode();
    if (static_cast<std::size_t>(message->serializedSize()) != once.size()) {
        fail();
    }
    platform::Error againError;
    auto again = OMClientMessageUp::parseFromData(once, registry, &againError);
    if (!again || again->encode() != once) {
        fail();
    }
    return 0;
}
