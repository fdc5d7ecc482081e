// One row of a root's table of extensions, and what every row must hold: the
// descriptor that the accessor returns carries the row's number, envelope and payload
// class, and both the root's registration and its composed registry find it.
#pragma once

#include "protocol/runtime/OMExtensionDescriptor.h"
#include "protocol/runtime/OMExtensionRegistry.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

struct RegistryRow {
    const char* accessor;
    const OMExtensionDescriptor& (*descriptor)();
    std::int32_t number;
    const char* envelope;
    const char* payload;
    void (*registerAll)(OMExtensionRegistry&);
    const OMExtensionRegistry& (*composed)();
};

inline std::ostream& operator<<(std::ostream& out, const RegistryRow& row) {
    return out << row.accessor;
}

// The accessor is named once: compiling the table proves that the root offers it.
// clang-format off
#define REGISTRY_ROW(root, accessor, number, envelope, payload)                  \
    RegistryRow{#accessor,                                                       \
                []() -> const OMExtensionDescriptor& { return root::accessor(); }, \
                number, #envelope, #payload,                                     \
                &root::registerAllExtensions, &root::extensionRegistry}
// clang-format on

inline std::size_t rowsOn(const std::vector<RegistryRow>& rows, std::string_view envelope) {
    std::size_t count = 0;
    for (const RegistryRow& row : rows) {
        count += row.envelope == envelope ? 1 : 0;
    }
    return count;
}

inline std::string rowName(const testing::TestParamInfo<RegistryRow>& info) {
    return info.param.accessor;
}

inline void expectRegistryRow(const RegistryRow& row) {
    const OMExtensionDescriptor& descriptor = row.descriptor();

    EXPECT_EQ(descriptor.number(), row.number);
    EXPECT_EQ(descriptor.extendedType()->name(), row.envelope);
    EXPECT_EQ(descriptor.payloadType()->name(), row.payload);
    EXPECT_EQ(&descriptor.defaultValue(),
              google::protobuf::MessageFactory::generated_factory()->GetPrototype(
                  descriptor.payloadType()))
        << "an absent payload must read as its class's default instance";

    OMExtensionRegistry registered;
    row.registerAll(registered);
    EXPECT_EQ(registered.extensionFor(descriptor.extendedType(), row.number), &descriptor);
    EXPECT_EQ(row.composed().extensionFor(descriptor.extendedType(), row.number), &descriptor);
}
