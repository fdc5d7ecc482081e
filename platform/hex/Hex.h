#pragma once

#include <optional>
#include <string>
#include <string_view>

// Bytes as hexadecimal digits and back: digests and salts in stored texts, wire bytes in
// tests and logs. Byte strings are std::string, as in the protocol messages.
namespace platform::hex {

enum class Letters { Lower, Upper };

// Blanks (spaces, tabs, line ends) between digits: refused in stored texts, skipped in
// texts written for people.
enum class Blanks { Refused, Skipped };

namespace detail {

inline int digitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

inline bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

}  // namespace detail

// Two digits per byte, `separator` between bytes: "0a1b" by default, "0A 1B" for people.
inline std::string encode(std::string_view bytes, Letters letters = Letters::Lower,
                          std::string_view separator = {}) {
    const char* digits = letters == Letters::Lower ? "0123456789abcdef" : "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * (2 + separator.size()));
    for (unsigned char byte : bytes) {
        if (!out.empty()) {
            out.append(separator);
        }
        out.push_back(digits[byte >> 4]);
        out.push_back(digits[byte & 0x0F]);
    }
    return out;
}

// The bytes of two digits each, letters in either case; none for any other character or an
// odd number of digits.
inline std::optional<std::string> decode(std::string_view text, Blanks blanks = Blanks::Refused) {
    std::string out;
    out.reserve(text.size() / 2);
    int high = -1;
    for (char c : text) {
        if (blanks == Blanks::Skipped && detail::isBlank(c)) {
            continue;
        }
        const int value = detail::digitValue(c);
        if (value < 0) {
            return std::nullopt;
        }
        if (high < 0) {
            high = value;
        } else {
            out.push_back(static_cast<char>(high * 16 + value));
            high = -1;
        }
    }
    if (high >= 0) {
        return std::nullopt;
    }
    return out;
}

}  // namespace platform::hex
