#pragma once

#include "api/scoped_refptr.h"
#include "modules/audio_processing/include/audio_processing.h"
#include "platform/webrtc/AudioProcessing.h"
#include "platform/webrtc/VoEAudioProcessing.h"

#include <mutex>

namespace platform::webrtc {

// The engine's audio processing module (echo canceller, noise suppression, gain
// control) as the transmit path runs it, with the voice engine's switches over its
// configuration. Capture and reverse streams may run on two threads at once.
class AudioProcessingImpl final : public AudioProcessing, public VoEAudioProcessing {
  public:
    AudioProcessingImpl();

    // AudioProcessing
    int proc_sample_rate_hz() const override;
    int AnalyzeReverseStream(const AudioFrame& frame) override;

    // VoEAudioProcessing
    int SetNsStatus(bool enable, NsModes mode) override;
    int GetNsStatus(bool& enabled, NsModes& mode) override;
    int SetAgcStatus(bool enable, AgcModes mode) override;
    int GetAgcStatus(bool& enabled, AgcModes& mode) override;
    int SetAgcConfig(AgcConfig config) override;
    int GetAgcConfig(AgcConfig& config) override;
    int SetEcStatus(bool enable, EcModes mode) override;
    int GetEcStatus(bool& enabled, EcModes& mode) override;
    int SetTypingDetectionStatus(bool enable) override;
    int GetTypingDetectionStatus(bool& enabled) override;
    int SetDelayOptions(bool delayCorrection, bool reportedDelay) override;

    // The capture side, for the transmit mixer: processes `frame` in place.
    // `micLevel` (0..255) goes in, the level the gain control wants comes out.
    int ProcessStream(AudioFrame* frame, int delayMs, bool keyPressed, int& micLevel);

  private:
    void apply();  // with mutex_ held

    rtc::scoped_refptr<::webrtc::AudioProcessing> apm_;
    mutable std::mutex mutex_;
    bool nsEnabled_ = false;
    NsModes nsMode_ = kNsDefault;
    bool agcEnabled_ = false;
    AgcModes agcMode_ = kAgcDefault;
    AgcConfig agcConfig_;
    bool ecEnabled_ = false;
    EcModes ecMode_ = kEcDefault;
    bool typingDetection_ = false;
    bool delayCorrection_ = false;
    bool reportedDelay_ = false;
};

}  // namespace platform::webrtc
