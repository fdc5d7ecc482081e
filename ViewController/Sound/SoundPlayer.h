#pragma once

#include <QString>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace ombrel::ui {

// One sound resource of the screens, played once at a time. Main thread only.
class Sound {
  public:
    // Run on the main queue when a playing ends: true when the sound played to its
    // end, false when it was stopped or its device failed.
    using FinishedHandler = std::function<void(bool finishedPlaying)>;

    virtual ~Sound() = default;

    // Plays from the start on the chosen output; false when the sound plays already
    // or no output could be opened.
    virtual bool play() = 0;
    // Ends the playing at once; false when nothing was playing.
    virtual bool stop() = 0;
    virtual bool isPlaying() const = 0;
    // The average power of one channel of what the sound handed its output over the
    // last 0.1 s, in dBFS (a full-scale sine 0 dB); kSilentPower when it plays nothing.
    static constexpr float kSilentPower = -160.0f;
    virtual float averagePowerForChannel(std::size_t channel) const {
        (void)channel;
        return kSilentPower;
    }

    // The unique id of the output device; empty for the default output. An id that
    // names no device plays on the default output (and is logged).
    void setPlaybackDeviceIdentifier(std::string uniqueId) { deviceId_ = std::move(uniqueId); }
    const std::string& playbackDeviceIdentifier() const { return deviceId_; }

    void setFinishedHandler(FinishedHandler handler) { finished_ = std::move(handler); }

  protected:
    const FinishedHandler& finishedHandler() const { return finished_; }

  private:
    std::string deviceId_;
    FinishedHandler finished_;
};

// Makes the screens' sounds from the resources by name ("ombrel_Login"). The app
// plays them on the configured audio backend; tests use a fake.
class SoundPlayer {
  public:
    virtual ~SoundPlayer() = default;
    // None, logged once, when there is no such sound.
    virtual std::shared_ptr<Sound> soundNamed(const QString& name) = 0;
};

}  // namespace ombrel::ui
