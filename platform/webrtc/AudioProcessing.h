#pragma once

#include "platform/webrtc/AudioFrame.h"

namespace platform::webrtc {

// The audio processing module that the transmit path runs: what it needs of the
// playout (the far end, for the echo canceller) comes through AnalyzeReverseStream.
class AudioProcessing {
  public:
    virtual ~AudioProcessing() = default;

    // The rate at which the module processes; reverse frames should come at it.
    virtual int proc_sample_rate_hz() const = 0;
    // Hands 10 ms of what is being played to the echo canceller. 0, or -1 for a
    // frame it cannot take (a rate or channel count it does not know).
    virtual int AnalyzeReverseStream(const AudioFrame& frame) = 0;
};

}  // namespace platform::webrtc
