/*
 * Keeps the wanted echo, noise and gain settings as members and turns them into one configuration
 * of the WebRTC audio processing module. The setters for these three check their arguments, change
 * the members under the mutex and call apply, which sends the whole configuration; the getters
 * read the members back, not the module. Audio takes another path: played frames go through
 * AnalyzeReverseStream and captured ones through ProcessStream, straight to the module without
 * this mutex.
 */
#include "platform/webrtc/AudioProcessingImpl.h"

#include <array>

namespace platform::webrtc {
namespace {

using Config = ::webrtc::AudioProcessing::Config;

// Several modes share a level: the default counts as moderate and conference as high. SetNsStatus
// does not store kNsUnchanged, so the return after the switch is only a fallback.
Config::NoiseSuppression::Level noiseLevel(NsModes mode) {
    switch (mode) {
        case kNsLowSuppression:
            return Config::NoiseSuppression::kLow;
        case kNsDefault:
        case kNsModerateSuppression:
            return Config::NoiseSuppression::kModerate;
        case kNsConference:
        case kNsHighSuppression:
            return Config::NoiseSuppression::kHigh;
        case kNsVeryHighSuppression:
            return Config::NoiseSuppression::kVeryHigh;
        case kNsUnchanged:
            break;
    }
    return Config::NoiseSuppression::kModerate;
}

Config::GainController1::Mode gainMode(AgcModes mode) {
    switch (mode) {
        case kAgcAdaptiveAnalog:
            return Config::GainController1::kAdaptiveAnalog;
        case kAgcFixedDigital:
            return Config::GainController1::kFixedDigital;
        case kAgcDefault:
        case kAgcAdaptiveDigital:
        case kAgcUnchanged:
            break;
    }
    return Config::GainController1::kAdaptiveDigital;
}

bool validRate(int rate) {
    return rate == 8000 || rate == 16000 || rate == 32000 || rate == 44100 || rate == 48000;
}

}  // namespace

AudioProcessingImpl::AudioProcessingImpl() : apm_(::webrtc::AudioProcessingBuilder().Create()) {
    std::lock_guard lock(mutex_);
    apply();
}

// The caller must hold mutex_. The Config starts from the module's defaults and is filled from the
// members each time, so changing one feature sends the current state of the others along instead
// of resetting them.
void AudioProcessingImpl::apply() {
    Config config;
    config.echo_canceller.enabled = ecEnabled_;
    config.echo_canceller.mobile_mode = ecMode_ == kEcAecm;
    // The high-pass filter has no switch of its own: it runs while echo cancellation or noise
    // suppression is on.
    config.high_pass_filter.enabled = ecEnabled_ || nsEnabled_;
    config.noise_suppression.enabled = nsEnabled_;
    config.noise_suppression.level = noiseLevel(nsMode_);
    config.gain_controller1.enabled = agcEnabled_;
    config.gain_controller1.mode = gainMode(agcMode_);
    config.gain_controller1.target_level_dbfs = agcConfig_.targetLeveldBOv;
    config.gain_controller1.compression_gain_db = agcConfig_.digitalCompressionGaindB;
    config.gain_controller1.enable_limiter = agcConfig_.limiterEnable;
    config.gain_controller1.analog_gain_controller.enabled = agcMode_ == kAgcAdaptiveAnalog;
    apm_->ApplyConfig(config);
}

int AudioProcessingImpl::proc_sample_rate_hz() const {
    return apm_->proc_sample_rate_hz();
}

int AudioProcessingImpl::AnalyzeReverseStream(const AudioFrame& frame) {
    // A frame must hold exactly 10 ms: 480 samples per channel at 48000 Hz, 441 at 44100 Hz.
    // Anything else is refused before it reaches the module.
    if (!validRate(frame.sample_rate_hz_) || frame.num_channels_ < 1 || frame.num_channels_ > 2 ||
        frame.samples_per_channel_ != std::size_t(frame.sample_rate_hz_ / 100)) {
        return -1;
    }
    ::webrtc::StreamConfig config(frame.sample_rate_hz_, frame.num_channels_);
    // The module writes a processed reverse stream, which nobody needs here. A separate buffer
    // takes it, so the caller's const frame stays as it was; it is only written to, hence not
    // zeroed.
    std::array<std::int16_t, AudioFrame::kMaxDataSizeSamples> unused;
    return apm_->ProcessReverseStream(frame.data_.data(), config, config, unused.data()) == 0 ? 0
                                                                                              : -1;
}

int AudioProcessingImpl::ProcessStream(AudioFrame* frame, int delayMs, bool keyPressed,
                                       int& micLevel) {
    if (!validRate(frame->sample_rate_hz_) || frame->num_channels_ < 1 ||
        frame->num_channels_ > 2) {
        return -1;
    }
    ::webrtc::StreamConfig config(frame->sample_rate_hz_, frame->num_channels_);
    // Delay, key state and microphone level describe the coming frame, so they are set before
    // ProcessStream. The recommended level is read afterwards because it results from that
    // processing.
    apm_->set_stream_delay_ms(delayMs);
    apm_->set_stream_key_pressed(keyPressed);
    apm_->set_stream_analog_level(micLevel);
    int error = apm_->ProcessStream(frame->data_.data(), config, config, frame->data_.data());
    micLevel = apm_->recommended_stream_analog_level();
    return error == 0 ? 0 : -1;
}

int AudioProcessingImpl::SetNsStatus(bool enable, NsModes mode) {
    // The check relies on the enum's order, with kNsUnchanged lowest and kNsVeryHighSuppression
    // highest; a mode added outside those two would be refused.
    if (mode < kNsUnchanged || mode > kNsVeryHighSuppression) {
        return -1;
    }
    std::lock_guard lock(mutex_);
    nsEnabled_ = enable;
    if (mode != kNsUnchanged) {
        nsMode_ = mode;
    }
    apply();
    return 0;
}

int AudioProcessingImpl::GetNsStatus(bool& enabled, NsModes& mode) {
    std::lock_guard lock(mutex_);
    enabled = nsEnabled_;
    mode = nsMode_;
    return 0;
}

int AudioProcessingImpl::SetAgcStatus(bool enable, AgcModes mode) {
    if (mode < kAgcUnchanged || mode > kAgcFixedDigital) {
        return -1;
    }
    std::lock_guard lock(mutex_);
    agcEnabled_ = enable;
    // kAgcUnchanged keeps the stored mode, so a caller can switch gain control off and on again
    // without losing, say, kAgcFixedDigital.
    if (mode != kAgcUnchanged) {
        agcMode_ = mode;
    }
    apply();
    return 0;
}

int AudioProcessingImpl::GetAgcStatus(bool& enabled, AgcModes& mode) {
    std::lock_guard lock(mutex_);
    enabled = agcEnabled_;
    mode = agcMode_;
    return 0;
}

int AudioProcessingImpl::SetAgcConfig(AgcConfig config) {
    // The limits themselves are accepted: 31 and 90 pass, 32 or 91 fails and leaves the previous
    // configuration in force.
    if (config.targetLeveldBOv > 31 || config.digitalCompressionGaindB > 90) {
        return -1;  // the ranges the gain control accepts
    }
    std::lock_guard lock(mutex_);
    agcConfig_ = config;
    apply();
    return 0;
}

int AudioProcessingImpl::GetAgcConfig(AgcConfig& config) {
    std::lock_guard lock(mutex_);
    config = agcConfig_;
    return 0;
}

int AudioProcessingImpl::SetEcStatus(bool enable, EcModes mode) {
    if (mode < kEcUnchanged || mode > kEcAecm) {
        return -1;
    }
    std::lock_guard lock(mutex_);
    ecEnabled_ = enable;
    // If kEcAecm is stored, enabling with kEcUnchanged still selects the mobile echo canceller in
    // apply.
    if (mode != kEcUnchanged) {
        ecMode_ = mode;
    }
    apply();
    return 0;
}

int AudioProcessingImpl::GetEcStatus(bool& enabled, EcModes& mode) {
    std::lock_guard lock(mutex_);
    enabled = ecEnabled_;
    mode = ecMode_;
    return 0;
}

int AudioProcessingImpl::SetTypingDetectionStatus(bool enable) {
    std::lock_guard lock(mutex_);
    typingDetection_ = enable;
    return 0;
}

int AudioProcessingImpl::GetTypingDetectionStatus(bool& enabled) {
    std::lock_guard lock(mutex_);
    enabled = typingDetection_;
    return 0;
}

int AudioProcessingImpl::SetDelayOptions(bool delayCorrection, bool reportedDelay) {
    std::lock_guard lock(mutex_);
    delayCorrection_ = delayCorrection;
    reportedDelay_ = reportedDelay;
    return 0;
}

}  // namespace platform::webrtc
