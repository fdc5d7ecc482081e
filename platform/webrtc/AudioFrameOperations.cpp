/*
 * Converts a frame between one and two channels inside its own buffer, with loop directions chosen
 * so that no sample is overwritten before it is read.
 */
#include "platform/webrtc/AudioFrameOperations.h"

namespace platform::webrtc {

int AudioFrameOperations::StereoToMono(AudioFrame* frame) {
    if (frame == nullptr || frame->num_channels_ != 2) {
        return -1;
    }
    for (std::size_t i = 0; i < frame->samples_per_channel_; ++i) {
        // Summed as int, since two samples can exceed 16 bits; -3 and 0 give -1.
        int sum = frame->data_[2 * i] + frame->data_[2 * i + 1];
        frame->data_[i] = static_cast<std::int16_t>(sum / 2);
    }
    frame->num_channels_ = 1;
    return 0;
}

int AudioFrameOperations::MonoToStereo(AudioFrame* frame) {
    if (frame == nullptr || frame->num_channels_ != 1 ||
        2 * frame->samples_per_channel_ > AudioFrame::kMaxDataSizeSamples) {
        return -1;
    }
    // Runs backwards, because a forward loop would overwrite data_[1] before reading it.
    for (std::size_t i = frame->samples_per_channel_; i-- > 0;) {
        frame->data_[2 * i] = frame->data_[i];
        frame->data_[2 * i + 1] = frame->data_[i];
    }
    frame->num_channels_ = 2;
    return 0;
}

}  // namespace platform::webrtc
