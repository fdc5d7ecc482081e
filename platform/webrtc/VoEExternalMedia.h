#pragma once

#include "platform/webrtc/AudioFrame.h"
#include "platform/webrtc/VoEMediaProcess.h"

#include <memory>

namespace platform::webrtc {

// Access to a channel's decoded audio, for a mixer of one's own. The engine does
// not mix the channels: whoever plays them pulls each one.
class VoEExternalMedia {
  public:
    virtual ~VoEExternalMedia() = default;

    // Decodes the channel's next 10 ms at `desired_sample_rate_hz` (0: the source's
    // own rate) into `frame`. 0, or -1 when the channel is unknown, has no stream
    // yet, does not play or receive, or the decoder has nothing (frame then silent).
    virtual int GetAudioFrame(int channel, int desired_sample_rate_hz, AudioFrame* frame) = 0;

    // A processor on a channel's pulled audio (kPlaybackPerChannel) or on the
    // processed capture (kRecordingAllChannelsMixed, channel -1). Held weakly.
    virtual int RegisterExternalMediaProcessing(int channel, ProcessingTypes type,
                                                std::weak_ptr<VoEMediaProcess> processObject) = 0;
    virtual int DeRegisterExternalMediaProcessing(int channel, ProcessingTypes type) = 0;
};

}  // namespace platform::webrtc
