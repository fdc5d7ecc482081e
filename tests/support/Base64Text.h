/*
 * Turns raw bytes into base64 in one pass: each full group of three bytes becomes four characters,
 * and a last group of one or two bytes is padded to four.
 */
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ombrel::testing {

// Standard base64 with padding, for fixtures that carry bytes as text.
inline std::string base64Text(std::string_view bytes) {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    std::size_t at = 0;
    // Adding to `at` keeps the test right for inputs under three bytes, where an unsigned size() -
    // 2 would wrap round.
    for (; at + 2 < bytes.size(); at += 3) {
        // Without the casts a byte above 0x7F could be negative and smear ones over its
        // neighbours. "Man" gives 0x4D616E and then "TWFu".
        const std::uint32_t group = (static_cast<std::uint8_t>(bytes[at]) << 16) |
                                    (static_cast<std::uint8_t>(bytes[at + 1]) << 8) |
                                    static_cast<std::uint8_t>(bytes[at + 2]);
        for (int shift = 18; shift >= 0; shift -= 6) {
            text.push_back(kAlphabet[(group >> shift) & 0x3F]);
        }
    }
    // "Ma" leaves two bytes and gives "TWE="; "M" leaves one and gives "TQ==".
    if (const std::size_t rest = bytes.size() - at; rest > 0) {
        std::uint32_t group = static_cast<std::uint8_t>(bytes[at]) << 16;
        if (rest == 2) {
            group |= static_cast<std::uint8_t>(bytes[at + 1]) << 8;
        }
        text.push_back(kAlphabet[(group >> 18) & 0x3F]);
        text.push_back(kAlphabet[(group >> 12) & 0x3F]);
        text.push_back(rest == 2 ? kAlphabet[(group >> 6) & 0x3F] : '=');
        text.push_back('=');
    }
    return text;
}

}  // namespace ombrel::testing
