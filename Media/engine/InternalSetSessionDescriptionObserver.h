#pragma once

#include "platform/webrtc/SessionDescriptionObservers.h"

namespace ombrel {

// Given to every set-local and set-remote call: nobody waits for the outcome.
class InternalSetSessionDescriptionObserver final
    : public platform::webrtc::SetSessionDescriptionObserver {
  public:
    void OnSuccess() override {}
    void OnFailure(const std::string&) override {}
};

}  // namespace ombrel
