#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ombrel::server {

// Cuts a byte stream into frames (FramePrefix: a varint32 length, then that many bytes of
// body). Bytes arrive in pieces of any size; the buffer drops what has been consumed, so a
// long run of frames never grows it.
class FrameReader {
  public:
    enum class Status {
        NeedMore,   // no whole frame buffered yet
        Frame,      // `next` has filled its argument with one body
        Malformed,  // the length prefix is no length (FramePrefix::Status::Malformed)
        Oversize,   // the announced length is above the cap
    };

    explicit FrameReader(std::size_t maxFrameSize) : maxFrameSize_(maxFrameSize) {}

    void append(std::string_view bytes);
    // Applies to the frames not yet taken out.
    void setMaxFrameSize(std::size_t maxFrameSize) { maxFrameSize_ = maxFrameSize; }

    // Takes the next frame out of the buffer. Empty frames carry no message and are
    // skipped. After Malformed or Oversize the stream cannot be resynchronised.
    Status next(std::string& body);

  private:
    std::size_t maxFrameSize_;
    std::string buffer_;
    std::size_t offset_ = 0;
};

}  // namespace ombrel::server
