#pragma once

#include "platform/webrtc/VoiceEngineTypes.h"

namespace platform::webrtc {

// The sending side of a channel: the audio sender of the channel's peer connection.
class ChannelSender {
  public:
    virtual ~ChannelSender() = default;
    virtual bool SetSendActive(bool active) = 0;
    virtual bool SetSendCodec(const CodecInst& codec) = 0;
    virtual bool GetSendCodec(CodecInst& codec) const = 0;
};

}  // namespace platform::webrtc
