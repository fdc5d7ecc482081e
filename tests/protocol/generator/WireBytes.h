/*
 * Writes protobuf wire format by hand into one growing string, without checking it against any
 * message definition. Each field method writes a key and then its value, and returns the object so
 * that calls can be chained; the raw methods write no key, which allows malformed input.
 */
#pragma once

#include "platform/hex/Hex.h"

#include <cstdint>
#include <string>
#include <string_view>

// Hand-made wire input for decoding tests: fields in exactly the order and form given.
class WireBytes {
  public:
    WireBytes& varint(int number, uint64_t value) {
        key(number, 0);
        rawVarint(value);
        return *this;
    }
    WireBytes& fixed64(int number, uint64_t value) {
        key(number, 1);
        // The lowest byte goes first, as the wire format requires.
        for (int i = 0; i < 8; ++i) {
            bytes_.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
        }
        return *this;
    }
    WireBytes& bytes(int number, std::string_view value) {
        key(number, 2);
        rawVarint(value.size());
        bytes_.append(value);
        return *this;
    }
    WireBytes& fixed32(int number, uint32_t value) {
        key(number, 5);
        for (int i = 0; i < 4; ++i) {
            bytes_.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
        }
        return *this;
    }
    WireBytes& raw(std::string_view value) {
        bytes_.append(value);
        return *this;
    }
    // Writes seven bits at a time, lowest first, with the top bit set while more follow: 300
    // becomes AC 02. The body runs before the test, so 0 still yields one byte.
    WireBytes& rawVarint(uint64_t value) {
        do {
            uint8_t byte = value & 0x7F;
            value >>= 7;
            bytes_.push_back(static_cast<char>(value != 0 ? (byte | 0x80) : byte));
        } while (value != 0);
        return *this;
    }

    const std::string& str() const { return bytes_; }
    // The view points into this object and is valid until the object is changed or destroyed.
    operator std::string_view() const { return bytes_; }

  private:
    // Field 10 as a varint gives 10 * 8 + 0 = 0x50.
    void key(int number, int wireType) {
        rawVarint((static_cast<uint64_t>(number) << 3) | static_cast<uint64_t>(wireType));
    }

    std::string bytes_;
};

// Two hex digits per byte, for readable expectations.
inline std::string hex(std::string_view bytes) {
    return platform::hex::encode(bytes, platform::hex::Letters::Upper, " ");
}
