#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ombrel::protocol {

// The length prefix of a frame on the session protocol's streams: the body's length as a
// varint32 (seven bits a byte, least significant first, the high bit set on every byte
// but the last), then that many bytes of body. The client, the stand-in server and the
// tests all read and write frames with this one piece, so they agree on every bound.
struct FramePrefix {
    // A varint32 never needs more than five bytes.
    static constexpr std::size_t kMaximumSize = 5;
    // No protocol-buffer message is longer: a longer announced length is no length.
    static constexpr std::uint32_t kMaximumLength = std::numeric_limits<std::int32_t>::max();

    enum class Status {
        NeedMore,   // the prefix is not complete yet: more bytes will tell
        Complete,   // `length` and `size` are set
        Malformed,  // more than five bytes, or no length a message can have
        Oversize,   // a length above the maximum frame size; `length` and `size` are set
    };

    Status status = Status::NeedMore;
    std::uint32_t length = 0;  // of the body
    std::size_t size = 0;      // of the prefix itself

    // The prefix at the start of `data`, with the protocol's bounds: at most five bytes, a
    // length of at most kMaximumLength and at most `maximumFrameSize`. Bytes after the
    // prefix are not looked at.
    static FramePrefix read(std::span<const std::uint8_t> data, std::size_t maximumFrameSize);
    static FramePrefix read(std::string_view data, std::size_t maximumFrameSize);

    // The varint32 alone, without the protocol's bounds on the length: Malformed only when
    // it runs past five bytes or past 32 bits. For code that tests what lies below the
    // protocol (the TCP connector's own limits).
    static FramePrefix decode(std::span<const std::uint8_t> data);

    // For readers that peek at a stream rather than buffer it: while the prefix at the
    // start of `head` is incomplete, `head` becomes the stream's first head.size() + 1 bytes,
    // which `peek(count)` returns (fewer once the stream has ended) and `peeked` keeps.
    // False when the stream ended before the prefix was complete.
    template <typename Peek>
    static bool complete(std::span<const std::uint8_t>& head, std::vector<std::uint8_t>& peeked,
                         Peek&& peek) {
        while (decode(head).status == Status::NeedMore) {
            peeked = peek(head.size() + 1);
            if (peeked.size() <= head.size()) {
                return false;
            }
            head = peeked;
        }
        return true;
    }

    // The prefix announcing `length`, and how many bytes it takes.
    static std::string write(std::uint32_t length);
    static std::size_t sizeOf(std::uint32_t length);
    // Writes the prefix of `length` at `out`, which has room for sizeOf(length) bytes; the
    // byte after it.
    static std::uint8_t* writeTo(std::uint32_t length, std::uint8_t* out);
    // `body` framed for the wire.
    static std::string frame(std::string_view body);
};

}  // namespace ombrel::protocol
