#include "platform/webrtc/LibraryAudioFrame.h"

#include <algorithm>

namespace platform::webrtc {

void ToLibraryFrame(const AudioFrame& frame, ::webrtc::AudioFrame* out) {
    out->UpdateFrame(
        frame.timestamp_, frame.data_.data(), frame.samples_per_channel_, frame.sample_rate_hz_,
        static_cast<::webrtc::AudioFrame::SpeechType>(frame.speech_type_),
        static_cast<::webrtc::AudioFrame::VADActivity>(frame.vad_activity_), frame.num_channels_);
    out->elapsed_time_ms_ = frame.elapsed_time_ms_;
    out->ntp_time_ms_ = frame.ntp_time_ms_;
}

void FromLibraryFrame(const ::webrtc::AudioFrame& frame, AudioFrame* out) {
    out->timestamp_ = frame.timestamp_;
    out->elapsed_time_ms_ = frame.elapsed_time_ms_;
    out->ntp_time_ms_ = frame.ntp_time_ms_;
    out->samples_per_channel_ = frame.samples_per_channel_;
    out->sample_rate_hz_ = frame.sample_rate_hz_;
    out->num_channels_ = frame.num_channels_;
    out->speech_type_ = static_cast<AudioFrame::SpeechType>(frame.speech_type_);
    out->vad_activity_ = static_cast<AudioFrame::VADActivity>(frame.vad_activity_);
    out->interleaved_ = true;
    auto count =
        std::min(frame.samples_per_channel_ * frame.num_channels_, AudioFrame::kMaxDataSizeSamples);
    // A muted frame's data is the library's shared zero buffer, made on first use
    // behind a guard the thread sanitizer cannot see into: write the zeros here.
    if (frame.muted()) {
        std::fill_n(out->data_.begin(), count, std::int16_t{0});
    } else {
        std::copy_n(frame.data(), count, out->data_.begin());
    }
}

}  // namespace platform::webrtc
