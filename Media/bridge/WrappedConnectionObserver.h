#pragma once

#include "Media/bridge/OmbrelMediaDelegate.h"
#include "platform/webrtc/PeerConnectionObserver.h"

#include <memory>
#include <string>

namespace ombrel {

class Connections;

// The news of one peer's connection: a remote stream goes to the connection set;
// candidates and the end of gathering go to the bridge's delegate. The connection
// holds it weakly, so the bridge keeps it for exactly the connection's life.
class WrappedConnectionObserver final : public platform::webrtc::PeerConnectionObserver {
  public:
    static std::shared_ptr<WrappedConnectionObserver> Create(
        std::string peerId, std::weak_ptr<Connections> connections,
        std::weak_ptr<OmbrelMediaDelegate> delegate);

    void OnAddStream(const std::string& streamId) override;
    void OnIceGatheringChange(platform::webrtc::IceGatheringState state) override;
    void OnIceCandidate(const platform::webrtc::IceCandidate& candidate) override;

  private:
    WrappedConnectionObserver(std::string peerId, std::weak_ptr<Connections> connections,
                              std::weak_ptr<OmbrelMediaDelegate> delegate);

    const std::string peerId_;
    const std::weak_ptr<Connections> connections_;
    const std::weak_ptr<OmbrelMediaDelegate> delegate_;
};

}  // namespace ombrel
