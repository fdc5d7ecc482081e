/*
 * Buffers incoming bytes in one string with a read offset: append adds at the end, and next moves
 * the offset past what it takes and copies the body out.
 */
#include "server/FrameReader.h"

#include "protocol/runtime/FramePrefix.h"

namespace ombrel::server {

using protocol::FramePrefix;

void FrameReader::append(std::string_view bytes) {
    // Erasing shifts the unread rest, so it waits until half is consumed: of 10 bytes, offset 4
    // keeps them, offset 5 erases.
    if (offset_ > 0 && offset_ >= buffer_.size() / 2) {
        buffer_.erase(0, offset_);
        offset_ = 0;
    }
    buffer_.append(bytes);
}

FrameReader::Status FrameReader::next(std::string& body) {
    for (;;) {
        const std::string_view pending = std::string_view(buffer_).substr(offset_);
        const FramePrefix prefix = FramePrefix::read(pending, maxFrameSize_);
        switch (prefix.status) {
            case FramePrefix::Status::NeedMore:
                return Status::NeedMore;
            case FramePrefix::Status::Malformed:
                return Status::Malformed;
            case FramePrefix::Status::Oversize:
                return Status::Oversize;
            case FramePrefix::Status::Complete:
                break;
        }
        // The offset has not moved yet, so a later call rereads the prefix. A one-byte prefix
        // announcing 5 with 4 bytes pending leaves 3: NeedMore.
        if (pending.size() - prefix.size < prefix.length) {
            return Status::NeedMore;
        }
        const std::size_t start = offset_ + prefix.size;
        offset_ = start + prefix.length;
        if (prefix.length == 0) {
            continue;
        }
        body.assign(buffer_, start, prefix.length);
        return Status::Frame;
    }
}

}  // namespace ombrel::server
