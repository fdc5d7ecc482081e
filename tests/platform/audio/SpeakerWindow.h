#pragma once

#include "platform/audio/MemorySink.h"
#include "tests/platform/audio/Goertzel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace ombrel::test {

// The next `seconds` of what `speaker` plays (stereo at `sampleRate`), after
// `settleSeconds` that let a change of placement or gain cross-fade. A speaker that
// plays too little within the wait fails the test.
inline StereoChannels nextSpeakerWindow(const platform::audio::MemorySink& speaker,
                                        std::uint32_t sampleRate, double settleSeconds,
                                        double seconds) {
    const std::size_t start = speaker.samples().size() / 2;
    const auto skip = static_cast<std::size_t>(settleSeconds * sampleRate);
    const auto count = static_cast<std::size_t>(seconds * sampleRate);
    EXPECT_TRUE(speaker.waitForFrames(start + skip + count, std::chrono::seconds(30)));
    auto stereo = speaker.samples();
    stereo.resize(2 * (start + skip + count));
    return splitStereo(stereo, start + skip);
}

}  // namespace ombrel::test
