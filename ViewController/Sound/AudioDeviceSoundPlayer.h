#pragma once

#include "ViewController/Sound/SoundPlayer.h"
#include "platform/audio/AudioDeviceModuleFactory.h"

namespace ombrel::ui {

// Plays each sound on a playout stream of its own, opened on the configured audio
// backend (PulseAudio, or the virtual device) for as long as the sound plays, and fed
// from the sound's WAV data at the device's rate and channels.
class AudioDeviceSoundPlayer final : public SoundPlayer {
  public:
    explicit AudioDeviceSoundPlayer(platform::audio::AudioDeviceSettings settings);

    std::shared_ptr<Sound> soundNamed(const QString& name) override;

  private:
    platform::audio::AudioDeviceSettings settings_;
};

}  // namespace ombrel::ui
