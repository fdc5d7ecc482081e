#pragma once

#include "platform/webrtc/AudioFrame.h"

namespace platform::webrtc {

// Channel changes of a frame in place. Each returns 0, or -1 (frame unchanged) when
// the frame does not have the channel count the operation starts from.
class AudioFrameOperations {
  public:
    // Each output sample is the average of the pair, rounded toward zero.
    static int StereoToMono(AudioFrame* frame);
    // Each sample is doubled into left and right.
    static int MonoToStereo(AudioFrame* frame);
};

}  // namespace platform::webrtc
