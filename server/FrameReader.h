#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Cuts a byte stream into frames: a varint32 length of at most five bytes, then that
// many bytes of body. Bytes arrive in pieces of any size; the buffer drops what has
// been consumed, so a long run of frames never grows it.
class FrameReader {
  public:
    enum class Status {
        NeedMore,   // no whole frame buffered yet
        Frame,      // `next` has filled its argument with one body
        Malformed,  // the length prefix runs past five bytes or past 32 bits
        Oversize,   // the announced length is above the cap
    };

    explicit FrameReader(std::size_t maxFrameSize) : maxFrameSize_(maxFrameSize) {}

    void append(std::string_view bytes);

    // Takes the next frame out of the buffer. Empty frames carry no message and are
    // skipped. After Malformed or Oversize the stream cannot be resynchronised.
    Status next(std::string& body);

    // The varint32 of `value` followed by nothing.
    static std::string varint(std::uint32_t value);
    // `body` framed for the wire.
    static std::string frame(std::string_view body);

  private:
    std::size_t maxFrameSize_;
    std::string buffer_;
    std::size_t offset_ = 0;
};
