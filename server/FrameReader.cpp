#include "server/FrameReader.h"

namespace {
constexpr std::size_t kMaxVarintBytes = 5;
}

void FrameReader::append(std::string_view bytes) {
    if (offset_ > 0 && offset_ >= buffer_.size() / 2) {
        buffer_.erase(0, offset_);
        offset_ = 0;
    }
    buffer_.append(bytes);
}

FrameReader::Status FrameReader::next(std::string& body) {
    for (;;) {
        std::uint64_t length = 0;
        std::size_t prefix = 0;
        bool complete = false;
        while (offset_ + prefix < buffer_.size()) {
            auto byte = static_cast<std::uint8_t>(buffer_[offset_ + prefix]);
            length |= static_cast<std::uint64_t>(byte & 0x7F) << (7 * prefix);
            ++prefix;
            if ((byte & 0x80) == 0) {
                complete = true;
                break;
            }
            if (prefix == kMaxVarintBytes) {
                return Status::Malformed;
            }
        }
        if (!complete) {
            return Status::NeedMore;
        }
        if (length > 0xFFFFFFFFu) {
            return Status::Malformed;
        }
        if (length > maxFrameSize_) {
            return Status::Oversize;
        }
        if (buffer_.size() - offset_ - prefix < length) {
            return Status::NeedMore;
        }
        std::size_t start = offset_ + prefix;
        offset_ = start + length;
        if (length == 0) {
            continue;
        }
        body.assign(buffer_, start, length);
        return Status::Frame;
    }
}

std::string FrameReader::varint(std::uint32_t value) {
    std::string out;
    while (value >= 0x80) {
        out.push_back(static_cast<char>((value & 0x7F) | 0x80));
        value >>= 7;
    }
    out.push_back(static_cast<char>(value));
    return out;
}

std::string FrameReader::frame(std::string_view body) {
    std::string out = varint(static_cast<std::uint32_t>(body.size()));
    out.append(body);
    return out;
}
