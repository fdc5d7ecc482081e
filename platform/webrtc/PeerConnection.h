#pragma once

#include "platform/webrtc/IceCandidate.h"
#include "platform/webrtc/MediaStream.h"
#include "platform/webrtc/PeerConnectionObserver.h"
#include "platform/webrtc/SessionDescription.h"
#include "platform/webrtc/SessionDescriptionObservers.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace platform::webrtc {

// One audio peer connection: offer and answer, ICE candidates, DTLS-SRTP. Results
// of the asynchronous operations come through the observers, on the signalling
// thread; a null observer means nobody wants to know. Closed when destroyed.
class PeerConnection {
  public:
    virtual ~PeerConnection() = default;

    // Sends the stream's audio tracks; false when a track is refused.
    virtual bool AddStream(const std::shared_ptr<MediaStream>& stream) = 0;
    virtual void RemoveStream(const std::shared_ptr<MediaStream>& stream) = 0;

    virtual void CreateOffer(std::shared_ptr<CreateSessionDescriptionObserver> observer) = 0;
    virtual void CreateAnswer(std::shared_ptr<CreateSessionDescriptionObserver> observer) = 0;
    // False, with nothing applied and the observer not called, when the description
    // does not parse.
    virtual bool SetLocalDescription(std::shared_ptr<SetSessionDescriptionObserver> observer,
                                     const SessionDescription& description) = 0;
    virtual bool SetRemoteDescription(std::shared_ptr<SetSessionDescriptionObserver> observer,
                                      const SessionDescription& description) = 0;
    // False when the candidate does not parse or the connection refuses it.
    virtual bool AddIceCandidate(const IceCandidate& candidate) = 0;

    virtual std::optional<SessionDescription> local_description() const = 0;
    virtual std::optional<SessionDescription> remote_description() const = 0;
    virtual IceGatheringState ice_gathering_state() const = 0;
    virtual IceConnectionState ice_connection_state() const = 0;

    virtual void Close() = 0;
};

}  // namespace platform::webrtc
