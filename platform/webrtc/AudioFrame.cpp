/*
 * Resets a frame to its defaults, and copies one frame into another without moving the unused tail
 * of the sample buffer.
 */
#include "platform/webrtc/AudioFrame.h"

#include <algorithm>
#include <memory>

namespace platform::webrtc {

void AudioFrame::Reset() {
    // Made anew in place: assigning a new frame would build it and copy its 15 KB.
    std::destroy_at(this);
    std::construct_at(this);
}

void AudioFrame::CopyFrom(const AudioFrame& other) {
    if (this == &other) {
        return;
    }
    id_ = other.id_;
    timestamp_ = other.timestamp_;
    elapsed_time_ms_ = other.elapsed_time_ms_;
    ntp_time_ms_ = other.ntp_time_ms_;
    samples_per_channel_ = other.samples_per_channel_;
    sample_rate_hz_ = other.sample_rate_hz_;
    num_channels_ = other.num_channels_;
    speech_type_ = other.speech_type_;
    vad_activity_ = other.vad_activity_;
    energy_ = other.energy_;
    interleaved_ = other.interleaved_;
    // Two channels of 480 samples copy 960 of the 7680 values; older samples beyond them stay in
    // the target. The minimum stops an oversized description from running past the arrays.
    auto count = std::min(other.samples_per_channel_ * other.num_channels_, kMaxDataSizeSamples);
    std::copy_n(other.data_.begin(), count, data_.begin());
}

}  // namespace platform::webrtc
