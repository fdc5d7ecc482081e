#pragma once

#include "platform/webrtc/AudioFrame.h"

#include <memory>

namespace platform::webrtc {

// Turns a frame into another channel count and rate: the remix-and-resample step
// between the mixer's rate and what a device or the echo canceller asks for. Keeps
// the resampler's state from call to call, so one instance serves one stream.
class RemixResampler {
  public:
    RemixResampler();
    ~RemixResampler();
    RemixResampler(const RemixResampler&) = delete;
    RemixResampler& operator=(const RemixResampler&) = delete;

    // `destination` says the wanted rate and channel count (1 or 2); it receives
    // 10 ms at that rate, with the description of `source`. False on a count or
    // rate it cannot make (destination then unchanged).
    bool RemixAndResample(const AudioFrame& source, AudioFrame* destination);

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace platform::webrtc
