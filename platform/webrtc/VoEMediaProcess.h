#pragma once

#include "platform/webrtc/VoiceEngineTypes.h"

#include <cstddef>
#include <cstdint>

namespace platform::webrtc {

// A processor that may rewrite 10 ms of a channel's audio in place, registered
// through the external-media interface. Called on the audio thread of that path,
// with no lock of the voice engine held.
class VoEMediaProcess {
  public:
    virtual ~VoEMediaProcess() = default;
    virtual void Process(int channel, ProcessingTypes type, std::int16_t audio10ms[],
                         std::size_t length, int samplingFreq, bool isStereo) = 0;
};

}  // namespace platform::webrtc
