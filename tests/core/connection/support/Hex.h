/*
 * Converts between raw bytes and hex text; the space-separated output of hex() can go straight
 * back into bytes(), which skips the spaces.
 */
#pragma once

#include "platform/hex/Hex.h"

#include <string>
#include <string_view>

namespace testpeer {

// "06 12 04" to bytes; spaces are ignored.
inline std::string bytes(std::string_view hex) {
    return platform::hex::decode(hex, platform::hex::Blanks::Skipped).value();
}

inline std::string hex(std::string_view data) {
    return platform::hex::encode(data, platform::hex::Letters::Upper, " ");
}

}  // namespace testpeer
