#pragma once

#include "platform/webrtc/PeerConnectionFactory.h"

#include <memory>

namespace ombrel {

// The bridge's hold on the engine's peer-connection factory.
class FactoryOwner {
  public:
    explicit FactoryOwner(std::shared_ptr<platform::webrtc::PeerConnectionFactory> factory)
        : factory_(std::move(factory)) {}
    const std::shared_ptr<platform::webrtc::PeerConnectionFactory>& get() const { return factory_; }

  private:
    std::shared_ptr<platform::webrtc::PeerConnectionFactory> factory_;
};

}  // namespace ombrel
