#pragma once

#include "platform/webrtc/VoiceEngineTypes.h"

#include <cstdint>

namespace platform::webrtc {

// RTP and RTCP of a channel, and finding a channel by SSRC.
class VoERTP_RTCP {
  public:
    virtual ~VoERTP_RTCP() = default;

    // The receiving channel whose remote stream has `ssrc`: known as soon as a remote
    // description announcing it was applied. Sets `channel` to -1 first; 0 when found.
    virtual int FindChannelFromSsrc(std::uint32_t ssrc, SsrcDirection direction, int& channel) = 0;
    virtual int GetRemoteSSRC(int channel, std::uint32_t& ssrc) = 0;
    // RTCP cannot be switched off: DTLS-SRTP peers need it. The wish is kept and
    // reported back, and the call succeeds for a known channel.
    virtual int SetRTCPStatus(int channel, bool enable) = 0;
    virtual int GetRTCPStatus(int channel, bool& enabled) = 0;
};

}  // namespace platform::webrtc
