/*
 * Carries audio both ways between a device module and the voice engine. Captured blocks enter at
 * recordedDataIsAvailable and go on to the engine's transmit mixer, with the microphone level
 * converted to the engine's scale and back. Playout blocks are rendered by the mixer in
 * needMorePlayData, shown to the audio processing module as the reverse stream, then copied to the
 * device. voeBase_ is the switch for both callbacks: they do no audio work while it is null, so
 * attachVoiceEngine stores it last and shutdown clears it once the streams have stopped.
 */
#include "Media/engine/AudioManager.h"

#include "Media/engine/Trace.h"
#include "platform/webrtc/CapturedAudio.h"

#include <algorithm>

namespace ombrel {
namespace {

namespace audio = platform::audio;
namespace webrtc = platform::webrtc;

constexpr std::uint32_t kEngineMicMaximum = 255;

const char* directionName(audio::AudioDirection direction) {
    return direction == audio::AudioDirection::Recording ? "Recording" : "Playout";
}

}  // namespace

std::shared_ptr<AudioManager> AudioManager::create(int mode,
                                                   const audio::AudioDeviceSettings& settings) {
    platform::Error error;
    auto device = audio::createAudioDeviceModule(settings, &error);
    if (!device) {
        trace(TraceLevel::Error, "Unable to open the audio device: %s", error.description.c_str());
        return nullptr;
    }
    return create(mode, std::move(device));
}

std::shared_ptr<AudioManager> AudioManager::create(
    int mode, std::shared_ptr<audio::AudioDeviceModule> device) {
    // Refusing null here is what lets the other methods use device_ without a check.
    if (!device) {
        return nullptr;
    }
    // The constructor is private, so std::make_shared cannot reach it. A shared_ptr must own the
    // object because attachVoiceEngine registers it through weak_from_this().
    return std::shared_ptr<AudioManager>(new AudioManager(mode, std::move(device)));
}

AudioManager::AudioManager(int mode, std::shared_ptr<audio::AudioDeviceModule> device)
    : device_(std::move(device)), mixer_(std::make_unique<AudioMixer>(mode)) {}

AudioManager::~AudioManager() {
    // Only leaves the device: joining its threads here could be a thread joining
    // itself. shutdown() has stopped them already.
    voeBase_ = nullptr;
    device_->registerAudioCallback({});
    device_->registerEventObserver({});
}

std::shared_ptr<webrtc::PeerConnectionFactory> AudioManager::createPeerConnectionFactory(
    const webrtc::NetworkSettings& network) {
    platform::Error error;
    auto factory = webrtc::PeerConnectionFactory::Create(device_, network, &error);
    if (!factory) {
        trace(TraceLevel::Error, "Unable to create the peer connection factory: %s",
              error.description.c_str());
    }
    return factory;
}

void AudioManager::attachVoiceEngine(webrtc::VoiceEngine* engine) {
    // Callbacks may arrive from here on, but they return early until voeBase_ is stored below.
    // With no engine or no base the method stops after registering, and they stay idle.
    device_->registerAudioCallback(weak_from_this());
    device_->registerEventObserver(weak_from_this());
    if (engine == nullptr || engine->base() == nullptr) {
        return;
    }
    mixer_->attach(engine);
    processing_ = engine->base()->audio_processing_module();
    // Works on frame_ and the reverse resampler, which belong to the playout callback, so it has
    // to run before voeBase_ is published. It also needs processing_ to be set, since it does
    // nothing without it.
    primeReverseStream(static_cast<int>(device_->playoutSampleRate()), device_->playoutChannels());
    // The release store pairs with the acquire loads in the callbacks: whoever sees the pointer
    // also sees processing_ and the attached mixer.
    voeBase_.store(engine->base(), std::memory_order_release);
}

void AudioManager::shutdown() {
    device_->stopRecording();
    device_->stopPlayout();
    voeBase_ = nullptr;
    device_->registerAudioCallback({});
    device_->registerEventObserver({});
}

// The resampler sizes itself on its first block; doing that here keeps the
// allocation off the playout thread.
void AudioManager::primeReverseStream(int rate, std::size_t channels) {
    if (processing_ == nullptr || rate <= 0 || channels < 1 || channels > 2) {
        return;
    }
    frame_.Reset();
    frame_.sample_rate_hz_ = rate;
    frame_.num_channels_ = channels;
    frame_.samples_per_channel_ = static_cast<std::size_t>(rate / 100);
    reverseFrame_.Reset();
    reverseFrame_.num_channels_ = 1;
    reverseFrame_.sample_rate_hz_ = processing_->proc_sample_rate_hz();
    // Only the sizing matters here, so the result is ignored. frame_ is then reset so that the
    // first playout block starts empty.
    reverseResampler_.RemixAndResample(frame_, &reverseFrame_);
    frame_.Reset();
}

bool AudioManager::setPosition(const std::string& peerId, double azimuth, double position) {
    return mixer_->setPosition(peerId, azimuth, position);
}

bool AudioManager::setPositionAndGain(const std::string& peerId, double azimuth, double position,
                                      float gain) {
    return mixer_->setPositionAndGain(peerId, azimuth, position, gain);
}

bool AudioManager::setGain(const std::string& peerId, float gain) {
    return mixer_->setGain(peerId, gain);
}

void AudioManager::assignPeer(const std::string& peerId, int channel) {
    mixer_->assignPeer(peerId, channel);
}

void AudioManager::releasePeer(const std::string& peerId) {
    mixer_->releasePeer(peerId);
}

// Rounds to nearest by adding half the divisor: 50 of 100 becomes (12750 + 50) / 100 = 128. A
// level above the stated maximum, such as 120 of 100, comes out as 306, so it is held at 255 and
// maximum is raised to 120, which makes the caller's conversion back give 120 again.
std::uint32_t AudioManager::scaledMicLevel(std::uint32_t current, std::uint32_t& maximum) {
    if (maximum == 0) {
        return 0;
    }
    std::uint32_t scaled = (current * kEngineMicMaximum + maximum / 2) / maximum;
    if (scaled > kEngineMicMaximum) {
        maximum = current;
        scaled = kEngineMicMaximum;
    }
    return scaled;
}

std::int32_t AudioManager::recordedDataIsAvailable(
    const std::int16_t* samples, std::size_t samplesPerChannel, std::size_t, std::size_t channels,
    std::uint32_t sampleRate, std::uint32_t totalDelayMs, std::int32_t clockDrift,
    std::uint32_t currentMicLevel, bool keyPressed, std::uint32_t& newMicLevel) {
    webrtc::VoEBase* base = voeBase_.load(std::memory_order_acquire);
    if (base == nullptr) {
        return static_cast<std::int32_t>(newMicLevel);
    }
    std::uint32_t scaled = 0;
    std::uint32_t maximum = 0;
    if (currentMicLevel != 0) {
        auto device = base->audio_device_module();
        if (device && device->maxMicrophoneVolume(maximum) && maximum != 0) {
            scaled = scaledMicLevel(currentMicLevel, maximum);
        } else {
            // The failed query may have written to maximum; with zero, the conversion back below
            // comes out as 127 / 255 = 0.
            maximum = 0;
        }
    }
    std::uint32_t captureLevel =
        webrtc::sendCapturedAudio(*base->transmit_mixer(), samples, samplesPerChannel, channels,
                                  sampleRate, totalDelayMs, clockDrift, scaled, keyPressed);
    // An unchanged level, compared in the low 16 bits, is reported as 0 rather than repeated.
    if (static_cast<std::uint16_t>(captureLevel) == static_cast<std::uint16_t>(scaled)) {
        newMicLevel = 0;
        return 0;
    }
    // Back to the device's scale, with 127 as half of 255 for rounding: 128 at a maximum of 100
    // gives 12927 / 255 = 50, the level that scaled to 128.
    newMicLevel = (captureLevel * maximum + 127) / kEngineMicMaximum;
    return static_cast<std::int32_t>(newMicLevel);
}

std::int32_t AudioManager::needMorePlayData(std::size_t samplesPerChannel, std::size_t,
                                            std::size_t channels, std::uint32_t sampleRate,
                                            std::int16_t* samples,
                                            std::size_t& samplesPerChannelOut,
                                            std::int64_t* elapsedTimeMs, std::int64_t* ntpTimeMs) {
    if (voeBase_.load(std::memory_order_acquire) == nullptr) {
        return 0;
    }
    // The order matters: mix() renders a new block, getMixedAudio() converts it to the device's
    // format, and the analysis reads frame_ before it is reset at the end.
    mixer_->mix();
    mixer_->getMixedAudio(static_cast<int>(sampleRate), static_cast<int>(channels), frame_);
    analyzeReverseStream();

    // Never more than the device has room for, and only in its channel layout.
    std::size_t written = 0;
    if (frame_.num_channels_ == channels && samples != nullptr) {
        // If the device has room for 441 samples per channel and the frame holds 480, 441 are
        // copied and the rest is dropped.
        written = std::min(frame_.samples_per_channel_, samplesPerChannel);
        std::copy_n(frame_.data_.begin(), written * channels, samples);
    }
    samplesPerChannelOut = written;
    if (elapsedTimeMs != nullptr) {
        *elapsedTimeMs = frame_.elapsed_time_ms_;
    }
    if (ntpTimeMs != nullptr) {
        *ntpTimeMs = frame_.ntp_time_ms_;
    }
    frame_.Reset();
    return 0;
}

void AudioManager::analyzeReverseStream() {
    if (processing_ == nullptr || frame_.samples_per_channel_ == 0) {
        return;
    }
    reverseFrame_.Reset();
    reverseFrame_.num_channels_ = 1;
    reverseFrame_.sample_rate_hz_ = processing_->proc_sample_rate_hz();
    if (!reverseResampler_.RemixAndResample(frame_, &reverseFrame_)) {
        return;
    }
    // A failure is only traced; the block is still played.
    if (processing_->AnalyzeReverseStream(reverseFrame_) == -1) {
        trace(TraceLevel::Warning, "AudioProcessingModule::AnalyzeReverseStream() => error");
    }
}

void AudioManager::onErrorIsReported(audio::AudioDirection direction) {
    trace(TraceLevel::Error, "AudioDeviceObserver Error %s", directionName(direction));
}

void AudioManager::onWarningIsReported(audio::AudioDirection direction) {
    trace(TraceLevel::Error, "AudioDeviceObserver Warning %s", directionName(direction));
}

}  // namespace ombrel
