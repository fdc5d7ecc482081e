#pragma once

#include "platform/webrtc/IceCandidate.h"

#include <string>

namespace platform::webrtc {

enum class SignalingState {
    kStable,
    kHaveLocalOffer,
    kHaveLocalPrAnswer,
    kHaveRemoteOffer,
    kHaveRemotePrAnswer,
    kClosed
};
enum class IceGatheringState {
    kIceGatheringNew = 0,
    kIceGatheringGathering = 1,
    kIceGatheringComplete = 2
};
enum class IceConnectionState {
    kIceConnectionNew,
    kIceConnectionChecking,
    kIceConnectionConnected,
    kIceConnectionCompleted,
    kIceConnectionFailed,
    kIceConnectionDisconnected,
    kIceConnectionClosed
};

// What a peer connection reports, on the engine's signalling thread. Held weakly by
// the connection and skipped once gone.
class PeerConnectionObserver {
  public:
    virtual ~PeerConnectionObserver() = default;

    virtual void OnSignalingChange(SignalingState state) { (void)state; }
    // A remote audio stream arrived; its channel is found by the SSRC that the
    // remote description announced.
    virtual void OnAddStream(const std::string& streamId) { (void)streamId; }
    virtual void OnRemoveStream(const std::string& streamId) { (void)streamId; }
    virtual void OnRenegotiationNeeded() {}
    virtual void OnIceConnectionChange(IceConnectionState state) { (void)state; }
    virtual void OnIceGatheringChange(IceGatheringState state) = 0;
    virtual void OnIceCandidate(const IceCandidate& candidate) = 0;
};

}  // namespace platform::webrtc
