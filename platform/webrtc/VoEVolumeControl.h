#pragma once

#include <cstdint>

namespace platform::webrtc {

// Microphone mute and the speech levels, measured on the engine's own frames: the
// processed capture, each pulled channel, and the whole playout.
class VoEVolumeControl {
  public:
    virtual ~VoEVolumeControl() = default;

    // Channel -1 is the microphone: the captured signal is sent as silence.
    virtual int SetInputMute(int channel, bool enable) = 0;
    virtual int GetInputMute(int channel, bool& enabled) = 0;
    // 0..32767: the peak of the last 100 ms of processed capture.
    virtual int GetSpeechInputLevelFullRange(unsigned int& level) = 0;
    // 0..32767: the peak of the last 100 ms pulled from the channel; channel -1 is
    // the whole playout handed to the device.
    virtual int GetSpeechOutputLevelFullRange(int channel, unsigned int& level) = 0;
};

}  // namespace platform::webrtc
