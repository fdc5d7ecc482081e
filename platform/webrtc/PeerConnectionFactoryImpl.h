/*
 * Holds the shared engine core and makes connections, sources, tracks and streams from it.
 * Instances come from the static Create, which hands over a core whose engine factory has already
 * started.
 */
#pragma once

#include "platform/webrtc/FactoryCore.h"
#include "platform/webrtc/PeerConnectionFactory.h"

namespace platform::webrtc {

class PeerConnectionFactoryImpl final : public PeerConnectionFactory {
  public:
    static std::shared_ptr<PeerConnectionFactoryImpl> Create(
        std::shared_ptr<audio::AudioDeviceModule> device, const NetworkSettings& network,
        Error* error);

    std::shared_ptr<PeerConnection> CreatePeerConnection(
        const RTCConfiguration& configuration, std::weak_ptr<PeerConnectionObserver> observer,
        Error* error) override;
    std::shared_ptr<AudioSource> CreateAudioSource() override;
    std::shared_ptr<AudioTrack> CreateAudioTrack(const std::string& label,
                                                 std::shared_ptr<AudioSource> source) override;
    std::shared_ptr<MediaStream> CreateLocalMediaStream(const std::string& label) override;
    // Lends a pointer that the core goes on owning; callers must not delete it.
    VoiceEngine* GetVoiceEngine() override { return core_->voiceEngine.get(); }

  private:
    explicit PeerConnectionFactoryImpl(std::shared_ptr<FactoryCore> core)
        : core_(std::move(core)) {}

    // Shared with each connection made here, so the core outlasts this object while a connection
    // lives.
    std::shared_ptr<FactoryCore> core_;
};

}  // namespace platform::webrtc
