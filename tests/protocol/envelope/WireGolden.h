// Golden wire cases: a message built through the generated API must encode to known
// bytes, and those bytes must decode back to the same fields. Shared by the tests of
// every message family.
#pragma once

#include "platform/hex/Hex.h"
#include "protocol/runtime/OMExtensionRegistry.h"

#include <google/protobuf/message.h>
#include <google/protobuf/util/message_differencer.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace wiregolden {

// "0A 05 6F" -> the three bytes; blanks between bytes are optional.
inline std::string bytesFromHex(std::string_view hex) {
    auto bytes = platform::hex::decode(hex, platform::hex::Blanks::Skipped);
    if (!bytes) {
        throw std::invalid_argument("malformed hex in a golden case");
    }
    return *bytes;
}

inline std::string hexFromBytes(std::string_view bytes) {
    return platform::hex::encode(bytes, platform::hex::Letters::Upper, " ");
}

// Sixteen bytes counting up from `first`: the GUID wire bytes "00 01 ... 0F" of the
// examples.
inline std::string countingBytes(std::uint8_t first, int count = 16) {
    std::string bytes;
    for (int i = 0; i < count; ++i) {
        bytes.push_back(static_cast<char>(first + i));
    }
    return bytes;
}

struct GoldenCase {
    std::string name;
    std::string hex;
    // The message built through the generated API and its encoding; empty for cases
    // that only decode.
    std::function<std::pair<std::string, std::shared_ptr<const google::protobuf::Message>>()> build;
    // Decodes with the generated API; nullptr for malformed bytes.
    std::function<std::shared_ptr<const google::protobuf::Message>(std::string_view,
                                                                   const OMExtensionRegistry&)>
        decode;
    // Encodes a decoded message with the generated API.
    std::function<std::string(const google::protobuf::Message&)> encode;
    // Reads the decoded message; may be empty.
    std::function<void(const google::protobuf::Message&)> check;
    // What the decoded message writes when that differs from `hex`: fields kept as
    // unknown are written after the known ones.
    std::optional<std::string> rewrittenHex;
};

// A built message with the bytes the generated API encodes it to.
template <typename T>
std::pair<std::string, std::shared_ptr<const T>> built(std::shared_ptr<const T> message) {
    std::string bytes = message->encode();
    return {std::move(bytes), std::move(message)};
}

// A case whose message is built by `build` and whose decoded form `check` reads.
template <typename T>
GoldenCase golden(std::string name, std::string hex,
                  std::function<std::shared_ptr<const T>()> build,
                  std::function<void(const T&)> check = {}) {
    GoldenCase c;
    c.name = std::move(name);
    c.hex = std::move(hex);
    if (build) {
        c.build = [build] {
            auto [bytes, message] = built(build());
            return std::pair<std::string, std::shared_ptr<const google::protobuf::Message>>(
                std::move(bytes), std::move(message));
        };
    }
    c.decode = [](std::string_view bytes, const OMExtensionRegistry& registry) {
        return std::shared_ptr<const google::protobuf::Message>(T::parseFromData(bytes, registry));
    };
    c.encode = [](const google::protobuf::Message& m) {
        return dynamic_cast<const T&>(m).encode();
    };
    if (check) {
        c.check = [check](const google::protobuf::Message& m) { check(dynamic_cast<const T&>(m)); };
    }
    return c;
}

// A case that starts from the bytes: they decode to what `check` expects and encode
// again to the same bytes.
template <typename T>
GoldenCase decoded(std::string name, std::string hex, std::function<void(const T&)> check) {
    return golden<T>(std::move(name), std::move(hex), {}, std::move(check));
}

// A decoded case whose bytes come out in another order when written again.
template <typename T>
GoldenCase rewritten(std::string name, std::string hex, std::string rewrittenHex,
                     std::function<void(const T&)> check) {
    GoldenCase c = decoded<T>(std::move(name), std::move(hex), std::move(check));
    c.rewrittenHex = std::move(rewrittenHex);
    return c;
}

// gtest prints a case by its name instead of its bytes.
inline void PrintTo(const GoldenCase& c, std::ostream* os) {
    *os << c.name;
}

inline std::string caseName(const testing::TestParamInfo<GoldenCase>& info) {
    std::string name;
    for (char c : info.param.name) {
        name.push_back(std::isalnum(static_cast<unsigned char>(c)) ? c : '_');
    }
    return name;
}

// The body of every golden test; `registry` is the one payloads are decoded with.
inline void expectGolden(const GoldenCase& c, const OMExtensionRegistry& registry) {
    const std::string wire = bytesFromHex(c.hex);
    auto decoded = c.decode(wire, registry);
    ASSERT_NE(decoded, nullptr) << "the bytes do not decode";
    if (c.build) {
        auto [bytes, built] = c.build();
        EXPECT_EQ(hexFromBytes(bytes), hexFromBytes(wire)) << "the built message encodes otherwise";
        std::string difference;
        google::protobuf::util::MessageDifferencer differencer;
        differencer.ReportDifferencesToString(&difference);
        EXPECT_TRUE(differencer.Compare(*built, *decoded)) << difference;
    }
    if (c.check) {
        c.check(*decoded);
    }
    // Unknown fields and all: what was read is written back.
    EXPECT_EQ(hexFromBytes(c.encode(*decoded)),
              hexFromBytes(c.rewrittenHex ? bytesFromHex(*c.rewrittenHex) : wire));
}

}  // namespace wiregolden
