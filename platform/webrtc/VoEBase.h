#pragma once

#include <memory>

namespace platform::audio {
class AudioDeviceModule;
}

namespace platform::webrtc {

class AudioProcessing;
class TransmitMixer;

// The voice engine's base: per-channel playout, reception and sending, and its
// accessors. A channel is one remote audio stream of a peer connection, found by
// its SSRC (VoERTP_RTCP::FindChannelFromSsrc). Results: 0, or -1 for a channel
// that does not exist.
class VoEBase {
  public:
    virtual ~VoEBase() = default;

    // Playout: whether the channel's decoded audio may be pulled (GetAudioFrame).
    virtual int StartPlayout(int channel) = 0;
    virtual int StopPlayout(int channel) = 0;
    // Reception: a channel that does not receive hands out no audio either.
    virtual int StartReceive(int channel) = 0;
    virtual int StopReceive(int channel) = 0;
    // Sending: the channel's peer connection sends the captured audio.
    virtual int StartSend(int channel) = 0;
    virtual int StopSend(int channel) = 0;

    virtual TransmitMixer* transmit_mixer() = 0;
    // The processing module of the transmit path, for the playout's reverse stream.
    virtual AudioProcessing* audio_processing_module() = 0;
    virtual std::shared_ptr<audio::AudioDeviceModule> audio_device_module() = 0;
};

}  // namespace platform::webrtc
