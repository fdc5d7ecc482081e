#pragma once

#include "platform/webrtc/SessionDescription.h"

#include <string>

namespace platform::webrtc {

// Told once of the outcome of CreateOffer or CreateAnswer, on the engine's
// signalling thread. The peer connection keeps the observer until then.
class CreateSessionDescriptionObserver {
  public:
    virtual ~CreateSessionDescriptionObserver() = default;
    virtual void OnSuccess(const SessionDescription& description) = 0;
    virtual void OnFailure(const std::string& error) = 0;
};

// Told once of the outcome of SetLocalDescription or SetRemoteDescription.
class SetSessionDescriptionObserver {
  public:
    virtual ~SetSessionDescriptionObserver() = default;
    virtual void OnSuccess() = 0;
    virtual void OnFailure(const std::string& error) = 0;
};

}  // namespace platform::webrtc
