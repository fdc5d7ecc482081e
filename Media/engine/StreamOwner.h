#pragma once

#include "platform/webrtc/MediaStream.h"

#include <memory>

namespace ombrel {

// The bridge's hold on the local stream with its one audio track.
class StreamOwner {
  public:
    explicit StreamOwner(std::shared_ptr<platform::webrtc::MediaStream> stream)
        : stream_(std::move(stream)) {}
    const std::shared_ptr<platform::webrtc::MediaStream>& get() const { return stream_; }

  private:
    std::shared_ptr<platform::webrtc::MediaStream> stream_;
};

}  // namespace ombrel
