#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace testpeer {

// "06 12 04" to bytes; spaces are ignored.
inline std::string bytes(std::string_view hex) {
    std::string out;
    int high = -1;
    for (char c : hex) {
        int value;
        if (c >= '0' && c <= '9') {
            value = c - '0';
        } else if (c >= 'A' && c <= 'F') {
            value = c - 'A' + 10;
        } else if (c >= 'a' && c <= 'f') {
            value = c - 'a' + 10;
        } else {
            continue;
        }
        if (high < 0) {
            high = value;
        } else {
            out.push_back(static_cast<char>(high * 16 + value));
            high = -1;
        }
    }
    return out;
}

inline std::string hex(std::string_view data) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (char c : data) {
        auto byte = static_cast<std::uint8_t>(c);
        if (!out.empty()) {
            out.push_back(' ');
        }
        out.push_back(digits[byte >> 4]);
        out.push_back(digits[byte & 15]);
    }
    return out;
}

}  // namespace testpeer
