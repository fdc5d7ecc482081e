// Known wire bytes of a message: what the message built through the generated API
// encodes to, and what those bytes decode to with the connection's registry and
// encode to again. One table of such cases per message family.
#pragma once

#include "platform/error/Error.h"
#include "tests/protocol/support/ConnectionRegistry.h"

#include <google/protobuf/io/coded_stream.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace wirecase {

// "0A 10 FF" -> three bytes; blanks are ignored.
inline std::string bytes(std::string_view hex) {
    std::string out;
    int pending = -1;
    for (char c : hex) {
        const auto u = static_cast<unsigned char>(c);
        if (std::isspace(u)) {
            continue;
        }
        if (!std::isxdigit(u)) {
            throw std::invalid_argument("not a hexadecimal digit in a wire case");
        }
        const int nibble = std::isdigit(u) ? c - '0' : std::toupper(u) - 'A' + 10;
        if (pending < 0) {
            pending = nibble;
        } else {
            out.push_back(static_cast<char>(pending * 16 + nibble));
            pending = -1;
        }
    }
    if (pending >= 0) {
        throw std::invalid_argument("odd number of hexadecimal digits in a wire case");
    }
    return out;
}

// The bytes as upper-case hexadecimal pairs separated by blanks, as the cases write them.
inline std::string hex(std::string_view data) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (const auto b : data) {
        const auto u = static_cast<unsigned char>(b);
        if (!out.empty()) {
            out.push_back(' ');
        }
        out.push_back(kDigits[u >> 4]);
        out.push_back(kDigits[u & 0x0F]);
    }
    return out;
}

// The sixteen bytes first, first + 1, ... as hexadecimal: a GUID field of the cases.
inline std::string guid(std::uint8_t first) {
    std::string out;
    for (int i = 0; i < 16; ++i) {
        out.push_back(static_cast<char>(first + i));
    }
    return hex(out);
}

inline const std::string kZeroGuid = hex(std::string(16, '\0'));

struct WireCase {
    std::string name;
    std::string wire;
    // The bytes written after decoding, when they differ from `wire` (fields moved into
    // ascending order); empty when they are the same.
    std::string rewritten;
    // The encoding of the message built through the API; empty for cases that only decode.
    std::function<std::string()> build;
    // Decodes the bytes, checks what it reads and returns the message's encoding.
    std::function<std::string(std::string_view)> decode;
};

inline std::ostream& operator<<(std::ostream& out, const WireCase& c) {
    return out << c.name;
}

inline std::string caseName(const testing::TestParamInfo<WireCase>& info) {
    std::string name;
    for (const char c : info.param.name) {
        name.push_back(std::isalnum(static_cast<unsigned char>(c)) ? c : '_');
    }
    return name;
}

// Decodes as a T with the connection's registry, then runs `check` on the message.
template <class T>
std::function<std::string(std::string_view)> decodedAs(std::function<void(const T&)> check = {}) {
    return [check](std::string_view data) -> std::string {
        platform::Error error;
        auto message = T::parseFromData(data, connectionRegistry(), &error);
        if (!message) {
            ADD_FAILURE() << "does not decode: " << error.description;
            return {};
        }
        if (check) {
            check(*message);
        }
        return message->encode();
    };
}

// The same for a frame: the varint32 length, then a T of exactly that length.
template <class T>
std::function<std::string(std::string_view)> framedAs(std::function<void(const T&)> check = {}) {
    return [check](std::string_view data) -> std::string {
        google::protobuf::io::CodedInputStream input(
            reinterpret_cast<const std::uint8_t*>(data.data()), static_cast<int>(data.size()));
        std::uint32_t length = 0;
        if (!input.ReadVarint32(&length)) {
            ADD_FAILURE() << "no length prefix";
            return {};
        }
        const auto prefix = static_cast<std::size_t>(input.CurrentPosition());
        EXPECT_EQ(length, data.size() - prefix) << "the prefix announces another length";
        platform::Error error;
        auto message = T::parseFromData(data.substr(prefix), connectionRegistry(), &error);
        if (!message) {
            ADD_FAILURE() << "does not decode: " << error.description;
            return {};
        }
        if (check) {
            check(*message);
        }
        return message->encodeDelimited();
    };
}

// The body of every wire case.
inline void expectWire(const WireCase& c) {
    const std::string wire = hex(bytes(c.wire));
    if (c.build) {
        EXPECT_EQ(hex(c.build()), wire) << "the built message encodes otherwise";
    }
    ASSERT_TRUE(c.decode);
    const std::string expected = c.rewritten.empty() ? wire : hex(bytes(c.rewritten));
    EXPECT_EQ(hex(c.decode(bytes(c.wire))), expected) << "what was read is written otherwise";
}

}  // namespace wirecase
