/*
 * Turns the engine's per-channel voices into one stereo block for the listener, ten milliseconds
 * at a time. attach() must come first: it fixes the rate and block length and fills sources_ and
 * peers_, which are tied by id, source n sitting at index n - 1. mix() then pulls a frame for each
 * source in use, feeds the spatializer and leaves the result in output_, from which
 * getMixedAudio() hands out a copy in the caller's format. The private helpers take no lock and
 * rely on the caller holding mutex_.
 */
#include "Media/engine/AudioMixer.h"

#include "Media/engine/Trace.h"
#include "platform/webrtc/AudioFrameOperations.h"

#include <algorithm>
#include <cmath>

namespace ombrel {
namespace {

namespace webrtc = platform::webrtc;

constexpr int kSpectralKind = 1;
constexpr int kTemporalKind = 0;

bool isMobile(int mode) {
    return mode == 2 || mode == 3;
}

// Negative samples scale by 1/32768 and positive ones by 1/32767, so both ends of
// the 16-bit range land exactly on -1 and 1.
double toDouble(std::int16_t s) {
    constexpr float kPositive = 1.0f / 32767.0f;
    constexpr float kNegative = 1.0f / 32768.0f;
    return static_cast<double>(s > 0 ? static_cast<float>(s) * kPositive
                                     : static_cast<float>(s) * kNegative);
}

std::int16_t toSample(double x) {
    if (x > 0.0) {
        return x >= 1.0 ? std::int16_t{32767}
                        : static_cast<std::int16_t>(std::trunc(x * 32767.0 + 0.5));
    }
    return x <= -1.0 ? std::int16_t{-32768}
                     : static_cast<std::int16_t>(std::trunc(x * 32768.0 - 0.5));
}

}  // namespace

AudioMixer::AudioMixer(int mode) : mode_(mode) {}

AudioMixer::~AudioMixer() = default;

void AudioMixer::attach(webrtc::VoiceEngine* engine) {
    std::lock_guard lock(mutex_);
    engine_ = engine;
    externalMedia_ = engine != nullptr ? engine->external_media() : nullptr;
    spatializer_.reset();

    int kind = kSpectralKind;
    // Mobile rendering keeps its fixed rate whatever the device plays; getMixedAudio() resamples
    // when the two differ.
    if (isMobile(mode_)) {
        rate_ = kMobileRate;
        kind = kTemporalKind;
    } else {
        if (engine != nullptr && engine->hardware() != nullptr) {
            engine->hardware()->PlayoutSampleRate(rate_);
        }
        if (rate_ <= 0) {
            rate_ = kDefaultRate;
        }
    }
    // Ten milliseconds: 480 samples at 48000 Hz, 160 at 16000 Hz.
    blockLength_ = rate_ / 100;
    const auto block = static_cast<std::uint64_t>(blockLength_);
    spatializer_ = std::make_unique<SampleSpatializer>(block, kind, kFftSize, double(rate_));
    converted_ = msm::Vector<double>(block);
    silence_ = msm::Vector<double>(block);
    left_ = msm::Vector<double>(block);
    right_ = msm::Vector<double>(block);

    std::string error;
    // A failure is only traced. speakerOrder_ may then be too short, which renderEars() checks
    // before reading it.
    if (!spatializer_->setSpeakers({}, speakerOrder_, error)) {
        trace(TraceLevel::Error, " Unable to Set Msm Speakers");
    }
    sources_.clear();
    peers_.clear();
    for (int i = 0; i < kSourceCount; ++i) {
        // The lookups through sources_[id - 1] depend on the ids running upwards from 1 in the
        // order the sources are added.
        auto id = static_cast<std::int64_t>(spatializer_->addSource());
        sources_.push_back(std::make_unique<Source>(id, mode_));
        peers_[id] = kDefaultPeer;
    }
}

Source* AudioMixer::sourceOf(const std::string& peerId) {
    for (const auto& [id, peer] : peers_) {
        if (peer == peerId) {
            return sources_[static_cast<std::size_t>(id - 1)].get();
        }
    }
    return nullptr;
}

void AudioMixer::assignPeer(const std::string& peerId, int channel) {
    std::lock_guard lock(mutex_);
    // A stream added again for the same peer (a renegotiation) keeps its place.
    if (Source* held = sourceOf(peerId)) {
        held->assign(channel);
        return;
    }
    // The map is ordered by id, so the first free entry is the lowest. If none is free the loop
    // ends without a change and the peer gets no source.
    for (auto& [id, peer] : peers_) {
        if (peer == kDefaultPeer) {
            // Stays true for good, even after every peer has been released; mix() skips the
            // spatializer until it is set.
            peerSeen_ = true;
            peer = peerId;
            sources_[static_cast<std::size_t>(id - 1)]->assign(channel);
            return;
        }
    }
}

void AudioMixer::releasePeer(const std::string& peerId) {
    std::lock_guard lock(mutex_);
    for (auto& [id, peer] : peers_) {
        if (peer == peerId) {
            sources_[static_cast<std::size_t>(id - 1)]->reset();
            peer = kDefaultPeer;
            return;
        }
    }
}

bool AudioMixer::setPosition(const std::string& peerId, double azimuth, double position) {
    std::lock_guard lock(mutex_);
    if (peers_.empty()) {
        return false;
    }
    if (Source* source = sourceOf(peerId)) {
        source->setPosition(azimuth, position);
    }
    return true;
}

bool AudioMixer::setPositionAndGain(const std::string& peerId, double azimuth, double position,
                                    float gain) {
    std::lock_guard lock(mutex_);
    if (peers_.empty()) {
        return false;
    }
    if (Source* source = sourceOf(peerId)) {
        source->setPosition(azimuth, position);
        source->setGain(gain);
    }
    return true;
}

bool AudioMixer::setGain(const std::string& peerId, float gain) {
    std::lock_guard lock(mutex_);
    if (peers_.empty()) {
        return false;
    }
    if (Source* source = sourceOf(peerId)) {
        source->setGain(gain);
    }
    return true;
}

bool AudioMixer::mix() {
    std::lock_guard lock(mutex_);
    const auto block = static_cast<std::size_t>(blockLength_);
    output_.id_ = -1;
    // Counts the samples per channel before this block: 0, 480, 960 and so on at 48000 Hz. It
    // advances for silent blocks too.
    output_.timestamp_ = sampleCount_;
    output_.samples_per_channel_ = block;
    output_.sample_rate_hz_ = rate_;
    // Set again for each block because getMixedAudio() may have folded output_ to mono in place.
    output_.num_channels_ = 2;
    output_.speech_type_ = webrtc::AudioFrame::kNormalSpeech;
    output_.vad_activity_ = webrtc::AudioFrame::kVadPassive;
    output_.energy_ = 0xffffffffu;
    output_.interleaved_ = true;
    std::fill_n(output_.data_.begin(), 2 * block, std::int16_t{0});
    sampleCount_ += static_cast<std::uint32_t>(block);

    if (peers_.empty() || !peerSeen_ || !spatializer_) {
        return true;
    }
    for (auto& source : sources_) {
        pushSource(*source);
    }
    renderEars();
    return true;
}

void AudioMixer::pushSource(Source& source) {
    // A free place sounds nothing: its silence goes in at distance 0, which the
    // spatializer keeps in pace without transforming it (in a call with two voices,
    // six of the eight places are free).
    if (!source.active()) {
        spatializer_->pushSilence(static_cast<std::uint64_t>(source.id()));
        return;
    }
    // Silence is the fallback when there is no media interface or the pull fails. The source is
    // still pushed at its own position, unlike a free place.
    const msm::Vector<double>* samples = &silence_;
    if (externalMedia_ != nullptr &&
        externalMedia_->GetAudioFrame(source.channel(), rate_, &pulled_) == 0) {
        if (pulled_.num_channels_ == 2) {
            webrtc::AudioFrameOperations::StereoToMono(&pulled_);
        }
        // A short or mono-less frame is padded with silence rather than read past.
        const std::size_t have = pulled_.num_channels_ == 1
                                     ? std::min(pulled_.samples_per_channel_, converted_.size())
                                     : 0;
        for (std::size_t i = 0; i < have; ++i) {
            converted_[i] = toDouble(pulled_.data_[i]);
        }
        // With 300 samples in a block of 480, the last 180 become zero. If the frame is still not
        // mono, have is 0 and the whole block is silent.
        std::fill(converted_.begin() + have, converted_.end(), 0.0);
        samples = &converted_;
    }
    spatializer_->pushSamples(static_cast<std::uint64_t>(source.id()), *samples, source.azimuth(),
                              source.distance());
}

void AudioMixer::renderEars() {
    spatializer_->process();
    // Cleared so that having fewer than two speakers gives silence rather than the previous block.
    left_.fill(0.0);
    right_.fill(0.0);
    if (speakerOrder_.size() >= 2) {
        spatializer_->readSpeakerOutput(speakerOrder_[0], left_);
        spatializer_->readSpeakerOutput(speakerOrder_[1], right_);
    }
    // Interleaved and made 16-bit in one pass.
    for (std::uint64_t i = 0; i < left_.size(); ++i) {
        output_.data_[2 * i] = toSample(left_[i]);
        output_.data_[2 * i + 1] = toSample(right_[i]);
    }
}

int AudioMixer::getMixedAudio(int rate, int channels, webrtc::AudioFrame& out) {
    std::lock_guard lock(mutex_);
    // Before the first mix() the frame is empty and goes out as it is, with neither rate nor
    // channels applied.
    if (output_.samples_per_channel_ == 0) {
        out.CopyFrom(output_);
        return 0;
    }
    const auto have = static_cast<int>(output_.num_channels_);
    if ((have != 1 && have != 2) || (channels != 1 && channels != 2)) {
        trace(TraceLevel::Error, "Bad Num Channel in GetMixedAudio (AudioMixer) %d & %d", have,
              channels);
        return -1;
    }
    // Converts output_ itself, so a second request for the same block starts from the new layout:
    // after a mono request, a stereo one gets the mono signal in both ears.
    if (have != channels) {
        if (channels == 2) {
            webrtc::AudioFrameOperations::MonoToStereo(&output_);
        } else {
            webrtc::AudioFrameOperations::StereoToMono(&output_);
        }
    }
    if (rate == rate_) {
        out.CopyFrom(output_);
    } else {
        // The resampler takes the wanted format from out, so these fields must be set before the
        // call.
        out.num_channels_ = static_cast<std::size_t>(channels);
        out.sample_rate_hz_ = rate;
        resampler_.RemixAndResample(output_, &out);
    }
    return 0;
}

std::int64_t AudioMixer::sourceIdOf(const std::string& peerId) const {
    std::lock_guard lock(mutex_);
    for (const auto& [id, peer] : peers_) {
        if (peer == peerId) {
            return id;
        }
    }
    return -1;
}

int AudioMixer::rate() const {
    std::lock_guard lock(mutex_);
    return rate_;
}

int AudioMixer::blockLength() const {
    std::lock_guard lock(mutex_);
    return blockLength_;
}

}  // namespace ombrel
