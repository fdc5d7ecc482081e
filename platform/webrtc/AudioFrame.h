#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace platform::webrtc {

// 10 ms of 16-bit audio with what the media engine knows about it. Interleaved
// when it has several channels. A value type: the mixer and the transport own theirs.
struct AudioFrame {
    // Room for 10 ms of eight channels at 96 kHz.
    static constexpr std::size_t kMaxDataSizeSamples = 7680;

    enum SpeechType { kNormalSpeech = 0, kPLC = 1, kCNG = 2, kPLCCNG = 3, kUndefined = 4 };
    enum VADActivity { kVadActive = 0, kVadPassive = 1, kVadUnknown = 2 };

    int id_ = -1;
    std::uint32_t timestamp_ = 0;
    std::int64_t elapsed_time_ms_ = -1;
    std::int64_t ntp_time_ms_ = -1;
    std::size_t samples_per_channel_ = 0;
    int sample_rate_hz_ = 0;
    std::size_t num_channels_ = 0;
    SpeechType speech_type_ = kUndefined;
    VADActivity vad_activity_ = kVadUnknown;
    std::uint32_t energy_ = 0xffffffffu;
    bool interleaved_ = true;
    std::array<std::int16_t, kMaxDataSizeSamples> data_{};

    // Back to the state of a new frame, samples zeroed.
    void Reset();
    // Copies the description and the samples of `other`.
    void CopyFrom(const AudioFrame& other);

    std::span<std::int16_t> samples() {
        return {data_.data(), samples_per_channel_ * num_channels_};
    }
    std::span<const std::int16_t> samples() const {
        return {data_.data(), samples_per_channel_ * num_channels_};
    }
};

}  // namespace platform::webrtc
