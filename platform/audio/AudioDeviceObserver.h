#pragma once

namespace platform::audio {

enum class AudioDirection { Recording = 0, Playout = 1 };

// Told of device events. Calls come on a thread of the device module, never while
// the module holds a lock, so the observer may call the module back.
class AudioDeviceObserver {
  public:
    virtual ~AudioDeviceObserver() = default;

    // The stream of that direction failed (device gone, server lost); it has stopped.
    virtual void onErrorIsReported(AudioDirection direction) = 0;
    // The stream goes on but something is amiss (an underrun, a late block).
    virtual void onWarningIsReported(AudioDirection direction) = 0;
    // A device was plugged in or out, or the default device changed.
    virtual void onDevicesChanged() = 0;
};

}  // namespace platform::audio
