#pragma once

#include "modules/audio_device/include/audio_device_defines.h"
#include "platform/webrtc/AudioFrame.h"

#include <mutex>

namespace platform::webrtc {

// The engine's own audio transport, which it registers with the device module: its
// capture entry encodes and sends a block on every sending stream. The transmit
// mixer feeds it; its playout side is not used, since playout pulls the channels.
// Each block it hands over carries the next capture stamp, by which the sending
// streams find the encoding they share.
class EngineTransport {
  public:
    void Register(::webrtc::AudioTransport* transport);
    // Hands one processed block to the engine; -1 while none is registered.
    int Send(const AudioFrame& frame, std::uint32_t totalDelayMs, std::int32_t clockDrift,
             std::uint32_t micLevel, bool keyPressed);

  private:
    // Held across the hand-over so that the engine cannot unregister mid-block.
    mutable std::mutex mutex_;
    ::webrtc::AudioTransport* transport_ = nullptr;
    std::uint64_t nextStamp_ = 0;
};

}  // namespace platform::webrtc
