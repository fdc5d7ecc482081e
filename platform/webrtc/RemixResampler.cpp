/*
 * Checks both frame formats, converts the source to the library's frame type, has the library
 * remix and resample it, and converts the result back. The working frames and the resampler sit in
 * State and are reused, so calls on one instance must not overlap.
 */
#include "platform/webrtc/RemixResampler.h"

#include "audio/remix_resample.h"
#include "common_audio/resampler/include/push_resampler.h"
#include "platform/webrtc/LibraryAudioFrame.h"

namespace platform::webrtc {

struct RemixResampler::State {
    ::webrtc::PushResampler<std::int16_t> resampler;
    ::webrtc::AudioFrame source;
    ::webrtc::AudioFrame destination;
};

RemixResampler::RemixResampler() : state_(std::make_unique<State>()) {}

// Defined here because unique_ptr needs the complete State to delete it.
RemixResampler::~RemixResampler() = default;

bool RemixResampler::RemixAndResample(const AudioFrame& source, AudioFrame* destination) {
    auto validRate = [](int rate) { return rate >= 8000 && rate <= 96000; };
    // The source must hold exactly 10 ms, for example 480 samples per channel at 48000 Hz.
    if (destination == nullptr || source.num_channels_ < 1 || source.num_channels_ > 2 ||
        destination->num_channels_ < 1 || destination->num_channels_ > 2 ||
        !validRate(source.sample_rate_hz_) || !validRate(destination->sample_rate_hz_) ||
        source.samples_per_channel_ != std::size_t(source.sample_rate_hz_ / 100)) {
        return false;
    }
    ToLibraryFrame(source, &state_->source);
    // The library reads the wanted format from its destination frame.
    state_->destination.num_channels_ = destination->num_channels_;
    state_->destination.sample_rate_hz_ = destination->sample_rate_hz_;
    ::webrtc::voe::RemixAndResample(state_->source, &state_->resampler, &state_->destination);
    int id = source.id_;
    FromLibraryFrame(state_->destination, destination);
    destination->id_ = id;
    destination->energy_ = source.energy_;
    return true;
}

}  // namespace platform::webrtc
