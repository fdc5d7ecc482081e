#pragma once

#include "platform/audio/AudioDeviceModule.h"
#include "platform/audio/AveragePowerMeter.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::audio {

// A capture stream that only measures: on a device module of its own, it records the
// chosen microphone and keeps each channel's average power over the last `window`
// (AveragePowerMeter). What it captures goes nowhere else. Main thread for the
// control; the readings may come from any thread.
class MicrophoneLevelStream {
  public:
    explicit MicrophoneLevelStream(
        std::shared_ptr<AudioDeviceModule> device,
        std::chrono::milliseconds window = std::chrono::milliseconds(100));
    ~MicrophoneLevelStream();
    MicrophoneLevelStream(const MicrophoneLevelStream&) = delete;
    MicrophoneLevelStream& operator=(const MicrophoneLevelStream&) = delete;

    // Records the microphone of that unique id, or the system default for none or an
    // id the module does not list; a running stream moves to it. False when the
    // stream would not start.
    bool start(const std::optional<std::string>& uniqueId);
    void stop();
    bool running() const;

    // The average power of each channel in dBFS; empty until the stream has
    // delivered a block, and after a stop.
    std::vector<float> averagePowerLevels() const;

  private:
    class Meter;

    std::shared_ptr<AudioDeviceModule> device_;
    std::shared_ptr<Meter> meter_;
};

}  // namespace platform::audio
