/*
 * Stands in for a voice engine with a single object that returns itself for the interfaces it
 * supports. On the playout side it synthesises a 10 ms sine block per pull and checks and counts
 * the blocks fed back to the echo canceller. On the capture side it records the microphone level
 * and counts the blocks sent. Tests set tones and levels from their own thread while device
 * threads may be calling in, so the tones sit behind a mutex and the rest of the changing state is
 * atomic.
 */
#pragma once

#include "platform/audio/AudioDeviceModule.h"
#include "platform/webrtc/VoiceEngine.h"

#include <atomic>
#include <cmath>
#include <map>
#include <mutex>
#include <numbers>
#include <vector>

namespace ombrel::test {

namespace webrtc = platform::webrtc;

// A voice engine whose channels are known tones, so that what the mixer makes of
// them can be measured exactly, and whose transmit path and echo canceller keep
// what they were given. The device under it is real (the virtual device).
class ToneEngine final : public webrtc::VoiceEngine,
                         public webrtc::VoEBase,
                         public webrtc::VoEExternalMedia,
                         public webrtc::VoEHardware,
                         public webrtc::TransmitMixer,
                         public webrtc::AudioProcessing {
  public:
    explicit ToneEngine(std::shared_ptr<platform::audio::AudioDeviceModule> device)
        : device_(std::move(device)) {}

    // Channel `channel` plays a tone; a channel without one fails its pulls.
    void setTone(int channel, double frequency, double amplitude) {
        // Setting a tone again replaces the old one and restarts its phase at sample 0.
        std::lock_guard lock(mutex_);
        tones_[channel] = {frequency, amplitude, 0};
    }
    void setCaptureLevel(std::uint32_t level) { captureLevel_ = level; }

    std::uint16_t lastMicLevel() const { return lastMicLevel_.load(); }
    std::size_t capturedBlocks() const { return capturedBlocks_.load(); }
    std::size_t reverseBlocks() const { return reverseBlocks_.load(); }
    double reversePeak() const { return reversePeak_.load(); }

    // VoiceEngine
    webrtc::VoEBase* base() override { return this; }
    // Interfaces that are not simulated are null, so code driven by this engine has to cope
    // without them.
    webrtc::VoEAudioProcessing* audio_processing() override { return nullptr; }
    webrtc::VoECodec* codec() override { return nullptr; }
    webrtc::VoEHardware* hardware() override { return this; }
    webrtc::VoEExternalMedia* external_media() override { return this; }
    webrtc::VoERTP_RTCP* rtp_rtcp() override { return nullptr; }
    webrtc::VoEVolumeControl* volume_control() override { return nullptr; }

    // VoEBase
    int StartPlayout(int) override { return 0; }
    int StopPlayout(int) override { return 0; }
    int StartReceive(int) override { return 0; }
    int StopReceive(int) override { return 0; }
    int StartSend(int) override { return 0; }
    int StopSend(int) override { return 0; }
    webrtc::TransmitMixer* transmit_mixer() override { return this; }
    webrtc::AudioProcessing* audio_processing_module() override { return this; }
    std::shared_ptr<platform::audio::AudioDeviceModule> audio_device_module() override {
        return device_;
    }

    // VoEExternalMedia
    int GetAudioFrame(int channel, int rate, webrtc::AudioFrame* frame) override {
        // Held for the whole block, so setTone cannot change a tone halfway through it.
        std::lock_guard lock(mutex_);
        auto it = tones_.find(channel);
        if (it == tones_.end()) {
            // Fails before the frame is touched, so whatever the caller had in it stays there.
            // This is how a test gets a channel whose pull fails.
            return -1;
        }
        Tone& tone = it->second;
        frame->Reset();
        frame->sample_rate_hz_ = rate;
        frame->num_channels_ = 1;
        frame->samples_per_channel_ = std::size_t(rate / 100);
        // The sample counter runs on across calls, which keeps the sine continuous. A 468.75 Hz
        // tone has 4.6875 periods in a block, so restarting at zero would put a jump at every
        // block edge. The counter is in samples, so a change of rate between pulls shifts the
        // phase.
        for (std::size_t i = 0; i < frame->samples_per_channel_; ++i, ++tone.at) {
            // The amplitude is a fraction of full scale and must stay within 1 to fit 16 bits: 0.5
            // peaks at 16384.
            frame->data_[i] = static_cast<std::int16_t>(std::lround(
                32767.0 * tone.amplitude *
                std::sin(2.0 * std::numbers::pi * tone.frequency * double(tone.at) / rate)));
        }
        return 0;
    }
    int RegisterExternalMediaProcessing(int, webrtc::ProcessingTypes,
                                        std::weak_ptr<webrtc::VoEMediaProcess>) override {
        return -1;
    }
    int DeRegisterExternalMediaProcessing(int, webrtc::ProcessingTypes) override { return -1; }

    // VoEHardware
    int GetNumOfRecordingDevices(int& n) override { return n = 0, 0; }
    int GetNumOfPlayoutDevices(int& n) override { return n = 0, 0; }
    int GetRecordingDeviceName(int, char[128], char[128]) override { return -1; }
    int GetPlayoutDeviceName(int, char[128], char[128]) override { return -1; }
    int SetRecordingDevice(int, webrtc::StereoChannel) override { return -1; }
    int SetPlayoutDevice(int) override { return -1; }
    int PlayoutSampleRate(int& rate) const override {
        rate = int(device_->playoutSampleRate());
        return 0;
    }
    int RecordingSampleRate(int& rate) const override {
        rate = int(device_->recordingSampleRate());
        return 0;
    }

    // TransmitMixer
    int PrepareDemux(const void*, std::size_t, std::size_t, std::uint32_t, std::uint16_t,
                     std::int32_t, std::uint16_t currentMicLevel, bool) override {
        // Keeps the level exactly as it arrives here, so a test can see what the manager's scaling
        // produced.
        lastMicLevel_ = currentMicLevel;
        return 0;
    }
    int DemuxAndMix() override { return 0; }
    int EncodeAndSend() override {
        // Counted at the last step, so a block registers only when the transmit path ran as far as
        // sending.
        ++capturedBlocks_;
        return 0;
    }
    std::uint32_t CaptureLevel() const override { return captureLevel_.load(); }

    // AudioProcessing
    int proc_sample_rate_hz() const override { return 16000; }
    int AnalyzeReverseStream(const webrtc::AudioFrame& frame) override {
        // Only 10 ms of mono at 16000 Hz is accepted, the rate announced by proc_sample_rate_hz.
        // Anything else is refused uncounted, so reverseBlocks also proves that the caller
        // converted the format.
        if (frame.sample_rate_hz_ != 16000 || frame.num_channels_ != 1 ||
            frame.samples_per_channel_ != 160) {
            return -1;
        }
        double peak = 0;
        for (auto s : frame.samples()) {
            // Widening before taking the absolute value lets -32768 become 32768, which 16 bits
            // cannot hold.
            peak = std::max(peak, std::abs(double(s)));
        }
        // Load and store are separate steps, so this relies on one thread at a time feeding the
        // reverse stream. The atomic is there for the test that reads the peak.
        reversePeak_ = std::max(reversePeak_.load(), peak);
        ++reverseBlocks_;
        return 0;
    }

  private:
    struct Tone {
        double frequency;
        double amplitude;
        // Samples already produced, and so the position where the next block continues.
        std::uint64_t at;
    };
    std::shared_ptr<platform::audio::AudioDeviceModule> device_;
    // Guards tones_, including the sample counters that each pull advances.
    std::mutex mutex_;
    std::map<int, Tone> tones_;
    std::atomic<std::uint32_t> captureLevel_{0};
    std::atomic<std::uint16_t> lastMicLevel_{0};
    std::atomic<std::size_t> capturedBlocks_{0};
    std::atomic<std::size_t> reverseBlocks_{0};
    std::atomic<double> reversePeak_{0};
};

}  // namespace ombrel::test
