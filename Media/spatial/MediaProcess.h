#pragma once

#include <cstddef>
#include <cstdint>

namespace ombrel {

// The voice engine's hook that lets a processor rewrite one channel's 10 ms
// frame in place.
class MediaProcess {
  public:
    enum class ProcessingType {
        PlaybackPerChannel = 0,
        PlaybackAllChannelsMixed = 1,
        RecordingPerChannel = 2,
        RecordingAllChannelsMixed = 3,
    };

    virtual ~MediaProcess() = default;

    // samples holds samplesPerChannel values, interleaved pairs when isStereo.
    virtual void process(int channel, ProcessingType type, int16_t* samples,
                         size_t samplesPerChannel, int samplingFrequency, bool isStereo) = 0;
};

}  // namespace ombrel
