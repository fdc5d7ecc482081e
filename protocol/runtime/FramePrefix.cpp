/*
 * Reads and writes the length prefix of a frame. decode does the bit work and read adds the
 * protocol's limits to its result. On the writing side frame calls write, which sizes the string
 * with sizeOf and fills it through writeTo; sizeOf and writeTo must therefore loop alike.
 */
#include "protocol/runtime/FramePrefix.h"

namespace ombrel::protocol {

FramePrefix FramePrefix::decode(std::span<const std::uint8_t> data) {
    std::uint64_t value = 0;
    for (std::size_t index = 0; index < data.size() && index < kMaximumSize; ++index) {
        // 300 arrives as AC 02: 0x2C gives 44, then 2 << 7 adds 256. Five bytes carry up to 35
        // bits, hence the 64-bit sum and the range check below.
        value |= static_cast<std::uint64_t>(data[index] & 0x7F) << (7 * index);
        if ((data[index] & 0x80) == 0) {
            if (value > std::numeric_limits<std::uint32_t>::max()) {
                return {Status::Malformed};
            }
            return {Status::Complete, static_cast<std::uint32_t>(value), index + 1};
        }
    }
    // Empty input or four continuation bytes give NeedMore; a fifth continuation byte gives
    // Malformed.
    return {data.size() < kMaximumSize ? Status::NeedMore : Status::Malformed};
}

FramePrefix FramePrefix::read(std::span<const std::uint8_t> data, std::size_t maximumFrameSize) {
    FramePrefix prefix = decode(data);
    if (prefix.status != Status::Complete) {
        return prefix;
    }
    if (prefix.length > kMaximumLength) {
        return {Status::Malformed};
    }
    // length and size stay set, so a caller can still report the refused length.
    if (prefix.length > maximumFrameSize) {
        prefix.status = Status::Oversize;
    }
    return prefix;
}

FramePrefix FramePrefix::read(std::string_view data, std::size_t maximumFrameSize) {
    return read(std::span(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()),
                maximumFrameSize);
}

std::size_t FramePrefix::sizeOf(std::uint32_t length) {
    std::size_t size = 1;
    while (length >= 0x80) {
        length >>= 7;
        ++size;
    }
    return size;
}

std::uint8_t* FramePrefix::writeTo(std::uint32_t length, std::uint8_t* out) {
    while (length >= 0x80) {
        *out++ = static_cast<std::uint8_t>((length & 0x7F) | 0x80);
        length >>= 7;
    }
    *out++ = static_cast<std::uint8_t>(length);
    return out;
}

std::string FramePrefix::write(std::uint32_t length) {
    std::string out(sizeOf(length), '\0');
    writeTo(length, reinterpret_cast<std::uint8_t*>(out.data()));
    return out;
}

std::string FramePrefix::frame(std::string_view body) {
    std::string out = write(static_cast<std::uint32_t>(body.size()));
    out.append(body);
    return out;
}

}  // namespace ombrel::protocol
