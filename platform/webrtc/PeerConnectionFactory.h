#pragma once

#include "platform/error/Error.h"
#include "platform/error/PlatformErrors.h"
#include "platform/webrtc/MediaStream.h"
#include "platform/webrtc/PeerConnection.h"
#include "platform/webrtc/VoiceEngine.h"

#include <memory>
#include <string>
#include <vector>

namespace platform::audio {
class AudioDeviceModule;
}

namespace platform::webrtc {

// Where candidates may come from. The engine's own default leaves loopback out.
struct NetworkSettings {
    bool ignoreLoopback = true;
    // Names of the interfaces that may give candidates ("lo"); empty for all.
    std::vector<std::string> allowedInterfaces;
};

struct IceServer {
    std::vector<std::string> urls;  // "stun:host:port"
    std::string username;
    std::string password;
};

struct RTCConfiguration {
    enum IceTransportsType { kNone = 0, kRelay = 1, kNoHost = 2, kAll = 3 };
    IceTransportsType type = kAll;
    // A STUN URL without a host ("stun::19302") is left out: that is how a setting
    // says "no STUN server".
    std::vector<IceServer> servers;
};

// The engine's entry: threads, networking, the Opus codec and the voice engine,
// over one audio device module. Peer connections, sources, tracks and streams are
// made here, and the voice engine of all of them is reached here.
class PeerConnectionFactory {
  public:
    // Null, with an error, when the engine cannot start.
    static std::shared_ptr<PeerConnectionFactory> Create(
        std::shared_ptr<audio::AudioDeviceModule> audioDeviceModule, const NetworkSettings& network,
        Error* error);

    virtual ~PeerConnectionFactory() = default;

    // Null when the configuration is refused.
    virtual std::shared_ptr<PeerConnection> CreatePeerConnection(
        const RTCConfiguration& configuration, std::weak_ptr<PeerConnectionObserver> observer,
        Error* error = nullptr) = 0;
    virtual std::shared_ptr<AudioSource> CreateAudioSource() = 0;
    virtual std::shared_ptr<AudioTrack> CreateAudioTrack(const std::string& label,
                                                         std::shared_ptr<AudioSource> source) = 0;
    virtual std::shared_ptr<MediaStream> CreateLocalMediaStream(const std::string& label) = 0;

    // The voice engine of this factory's connections; lives as long as the factory.
    virtual VoiceEngine* GetVoiceEngine() = 0;
};

}  // namespace platform::webrtc
