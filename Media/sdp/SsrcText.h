#pragma once

#include <cstdint>
#include <string_view>

namespace ombrel {

// The first SSRC a session description announces: the number after the first
// "ssrc:" of a line, up to the blank that follows it; lines giving 0 are passed
// over. Numbers too large for 64 bits saturate instead of overflowing, then keep
// their low 32 bits. 0 when no line announces one.
class SsrcText {
  public:
    static std::uint32_t firstSsrc(std::string_view sdp);
    // One value read as a decimal number: leading blanks skipped, an optional sign,
    // digits up to the first other character (a fraction is truncated away); text
    // that does not start with a number gives 0. A negative value keeps the low 32
    // bits of its two's complement, as a conversion to an unsigned integer does.
    static std::uint32_t parseValue(std::string_view text);
};

}  // namespace ombrel
