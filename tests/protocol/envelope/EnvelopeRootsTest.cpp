// The roots of the common, client-event and client-error files declare no extension:
// a payload decoded with their registries stays among the unknown fields.
#include "envelope/ClientCommon.pb.h"
#include "envelope/ClientError.pb.h"
#include "envelope/ClientEvent.pb.h"
#include "protocol/runtime/OMExtensionRegistry.h"
#include "tests/protocol/envelope/WireGolden.h"

#include <gtest/gtest.h>

namespace {

TEST(EnvelopeRoots, RegisterNothing) {
    OMExtensionRegistry registry;
    OMClientCommonRoot::registerAllExtensions(registry);
    OMClientEventRoot::registerAllExtensions(registry);
    OMClientErrorRoot::registerAllExtensions(registry);
    EXPECT_TRUE(registry.isEmpty());
    EXPECT_TRUE(OMClientCommonRoot::extensionRegistry().isEmpty());
    EXPECT_TRUE(OMClientEventRoot::extensionRegistry().isEmpty());
    EXPECT_TRUE(OMClientErrorRoot::extensionRegistry().isEmpty());
}

TEST(EnvelopeRoots, LeaveAPushedPayloadUnknown) {
    // A server push whose payload is extension 40000 with an empty body.
    const std::string bytes = wiregolden::bytesFromHex("12 04 82 C4 13 00");
    for (const OMExtensionRegistry* registry :
         {&OMClientCommonRoot::extensionRegistry(), &OMClientEventRoot::extensionRegistry(),
          &OMClientErrorRoot::extensionRegistry()}) {
        auto message = OMClientMessageUp::parseFromData(bytes, *registry);
        ASSERT_NE(message, nullptr);
        ASSERT_TRUE(message->hasPushUp());
        EXPECT_EQ(message->pushUp().getFirstExtension(), nullptr);
        EXPECT_EQ(message->pushUp().unknown_fields().field_count(), 1);
        EXPECT_EQ(message->encode(), bytes);
    }
}

}  // namespace
