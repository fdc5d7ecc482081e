#pragma once

#include "core/model/PersonPosition.h"

#include <mutex>
#include <optional>

// A participant's audio as the conference window reaches it: a pending state
// while the participant has no live audio, an active one once its stream is in
// the mixer. The participant forwards its placement, level meter and mute here.
//
// The position is guarded: the window writes it on the main thread while a
// handler's thread may activate the participant and read it.
class AudioUserState {
  public:
    AudioUserState() = default;
    virtual ~AudioUserState() = default;
    AudioUserState(const AudioUserState&) = delete;
    AudioUserState& operator=(const AudioUserState&) = delete;

    // True for the state whose calls reach the audio session (and so may wait for
    // its lock); a pending state only remembers.
    virtual bool reachesAudioSession() const { return false; }

    // The base stands the participant at the session's default source position,
    // whatever it is given.
    virtual void updatePosition(double angle, double distance);
    virtual double vuMeter() const;
    virtual void setIsMute(bool /*muted*/) {}

    std::optional<PersonPosition> currentPosition() const;
    void setCurrentPosition(std::optional<PersonPosition> position);
    void setVuMeter(double level);

  private:
    mutable std::mutex mutex_;
    std::optional<PersonPosition> currentPosition_;
    double vuMeter_ = 0.0;
};
