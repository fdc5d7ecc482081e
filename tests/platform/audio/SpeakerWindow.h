#pragma once

#include "platform/audio/MemorySink.h"
#include "tests/platform/audio/Goertzel.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace ombrel::test {

// The next `seconds` of what a stereo speaker plays into `sink`, split into its two
// ears, after `settleSeconds` that let a change of position cross-fade and the
// jitter buffer steady itself. None when the speaker does not get that far within
// `patience`.
inline std::optional<StereoChannels> nextSpeakerWindow(
    const platform::audio::MemorySink& sink, double settleSeconds, double seconds,
    std::uint32_t sampleRate, std::chrono::milliseconds patience = std::chrono::seconds(30)) {
    const std::size_t start = sink.samples().size() / 2;
    const auto skip = static_cast<std::size_t>(settleSeconds * sampleRate);
    const auto count = static_cast<std::size_t>(seconds * sampleRate);
    if (!sink.waitForFrames(start + skip + count, patience)) {
        return std::nullopt;
    }
    auto stereo = sink.samples();
    stereo.resize(2 * (start + skip + count));
    return splitStereo(stereo, start + skip);
}

}  // namespace ombrel::test
