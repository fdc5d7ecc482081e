#pragma once

// Told when the audio settings change; nothing sends it yet.
class AudioSettingsDelegate {
  public:
    virtual ~AudioSettingsDelegate() = default;
    virtual void playoutDeviceDidUpdate() = 0;
    virtual void audioPropertyDidUpdate() = 0;
};
