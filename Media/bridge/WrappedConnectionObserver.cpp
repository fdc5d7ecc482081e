/*
 * Passes one peer connection's events on under the peer's id, which the library's callbacks do not
 * carry. Both targets are held weakly, so an event that arrives after its target is gone is
 * dropped, and the observer keeps neither alive.
 */
#include "Media/bridge/WrappedConnectionObserver.h"

#include "Media/engine/Connections.h"

namespace ombrel {

std::shared_ptr<WrappedConnectionObserver> WrappedConnectionObserver::Create(
    std::string peerId, std::weak_ptr<Connections> connections,
    std::weak_ptr<OmbrelMediaDelegate> delegate) {
    return std::shared_ptr<WrappedConnectionObserver>(new WrappedConnectionObserver(
        std::move(peerId), std::move(connections), std::move(delegate)));
}

WrappedConnectionObserver::WrappedConnectionObserver(std::string peerId,
                                                     std::weak_ptr<Connections> connections,
                                                     std::weak_ptr<OmbrelMediaDelegate> delegate)
    : peerId_(std::move(peerId)),
      connections_(std::move(connections)),
      delegate_(std::move(delegate)) {}

void WrappedConnectionObserver::OnAddStream(const std::string&) {
    // The connection set finds the stream's channel by the peer's SSRC.
    if (auto connections = connections_.lock()) {
        // The locked pointer keeps the set alive until this call returns.
        connections->onStreamAdded(peerId_);
    }
}

void WrappedConnectionObserver::OnIceGatheringChange(platform::webrtc::IceGatheringState state) {
    // Only completion is passed on, once gathering has ended; the other states are dropped.
    if (state != platform::webrtc::IceGatheringState::kIceGatheringComplete) {
        return;
    }
    // notify makes the call before it returns, so the lambda may capture by reference.
    OmbrelMediaDelegate::notify(
        delegate_, [&](OmbrelMediaDelegate& d) { d.iceGatheringCompletedForPeer(peerId_); });
}

void WrappedConnectionObserver::OnIceCandidate(const platform::webrtc::IceCandidate& candidate) {
    OmbrelMediaDelegate::notify(delegate_, [&](OmbrelMediaDelegate& d) {
        d.iceCandidateDiscoveredForPeer(peerId_, candidate.sdp_mid, candidate.sdp_mline_index,
                                        candidate.sdp);
    });
}

}  // namespace ombrel
