#pragma once

#include "platform/webrtc/VoiceEngineTypes.h"

namespace platform::webrtc {

// The codecs the engine offers and the send codec of a channel. A send codec is
// applied to the RTP sender of the channel's peer connection: its bit rate becomes
// the encoder's target; the codec must be one negotiated with the peer.
class VoECodec {
  public:
    virtual ~VoECodec() = default;

    virtual int NumOfCodecs() = 0;
    virtual int GetCodec(int index, CodecInst& codec) = 0;
    // 0, or -1 when the channel is unknown, has no sender, the codec was not
    // negotiated, its packet size or rate is out of the codec's range.
    virtual int SetSendCodec(int channel, const CodecInst& codec) = 0;
    virtual int GetSendCodec(int channel, CodecInst& codec) = 0;
};

}  // namespace platform::webrtc
