#pragma once

#include "platform/webrtc/PeerConnection.h"
#include "platform/webrtc/VoiceEngine.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

namespace ombrel {

// One peer's connection as the connection set keeps it: the peer connection, the
// SSRC its remote description announced, the voice-engine channel of that stream
// and, on the master, the send codec. The SSRC comes from the bridge's callers and
// the channel from the engine's signalling thread, hence atomics.
class ConnectionOwner {
  public:
    static constexpr std::uint32_t kNoSsrc = 0xffffffffu;

    ConnectionOwner(std::shared_ptr<platform::webrtc::PeerConnection> peerConnection,
                    bool isMaster);
    ~ConnectionOwner();
    ConnectionOwner(const ConnectionOwner&) = delete;
    ConnectionOwner& operator=(const ConnectionOwner&) = delete;

    const std::shared_ptr<platform::webrtc::PeerConnection>& get() const { return peerConnection_; }
    bool isMaster() const { return isMaster_; }
    std::uint32_t ssrc() const { return ssrc_.load(); }
    void setSsrc(std::uint32_t ssrc) { ssrc_ = ssrc; }
    int channel() const { return channel_.load(); }

    // The receiving channel of the owner's SSRC, -1 when the engine knows none.
    int resolveChannel(platform::webrtc::VoiceEngine* engine);
    int disableRtcp(platform::webrtc::VoERTP_RTCP* rtp);
    // The master's channel only sends: no playout, no reception. Others: nothing.
    bool makeSendOnly(platform::webrtc::VoEBase* base);
    // The master's first send codec; others succeed without change.
    bool setSendCodec(platform::webrtc::VoECodec* codec, int quality, int platformKind,
                      bool isacFlag);
    // The current codec again at the bit rate of `quality`.
    bool reapplySendCodec(platform::webrtc::VoECodec* codec, int quality, int platformKind,
                          bool isacFlag);
    platform::webrtc::CodecInst sendCodec() const;

  private:
    std::atomic<std::uint32_t> ssrc_{kNoSsrc};
    std::atomic<int> channel_{-1};
    std::shared_ptr<platform::webrtc::PeerConnection> peerConnection_;
    mutable std::mutex codecMutex_;  // a leaf: never held across a call out
    platform::webrtc::CodecInst sendCodec_;
    const bool isMaster_;
};

}  // namespace ombrel
