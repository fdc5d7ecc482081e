/*
 * Walks an SDP text line by line on views, without copying. firstSsrc cuts out the piece between
 * the key and the next blank and hands it to parseValue; a result of 0 sends it on to the next
 * line.
 */
#include "Media/sdp/SsrcText.h"

#include <limits>

namespace ombrel {

std::uint32_t SsrcText::parseValue(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size() && text[at] == ' ') {
        ++at;
    }
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        auto digit = static_cast<std::uint64_t>(text[at] - '0');
        // Tests before multiplying, so the sum cannot wrap. With 1844674407370955161 read so far,
        // a digit 5 still fits exactly, while a 6 saturates; the low 32 bits are then 4294967295.
        if (value > (kMax - digit) / 10) {
            value = kMax;
            break;
        }
        value = value * 10 + digit;
    }
    if (negative) {
        // "-1" becomes 4294967295.
        value = ~value + 1;  // unsigned wrap-around: the two's complement
    }
    return static_cast<std::uint32_t>(value & 0xffffffffu);
}

std::uint32_t SsrcText::firstSsrc(std::string_view sdp) {
    constexpr std::string_view kKey = "ssrc:";
    while (!sdp.empty()) {
        std::size_t end = sdp.find('\n');
        std::string_view line = sdp.substr(0, end);
        sdp = end == std::string_view::npos ? std::string_view{} : sdp.substr(end + 1);
        std::size_t key = line.find(kKey);
        if (key == std::string_view::npos) {
            continue;
        }
        std::size_t from = key + kKey.size();
        std::size_t blank = line.find(' ', from);
        // A number that runs to the end of its line with no blank after it does not count, and the
        // search continues.
        if (blank == std::string_view::npos) {
            continue;
        }
        if (std::uint32_t ssrc = parseValue(line.substr(from, blank - from)); ssrc != 0) {
            return ssrc;
        }
    }
    return 0;
}

}  // namespace ombrel
