#pragma once

#include "core/model/AudioUserState.h"

#include <cstdint>
#include <memory>
#include <string>

class AudioSession;

// A participant whose stream is in the mixer: placement, level and mute go to the
// audio session under the participant's user id. The session is held weakly, since
// the session's table holds the participant and the participant holds this state;
// once the session is gone the calls do nothing.
class ActiveUserState : public AudioUserState {
  public:
    ActiveUserState(const std::weak_ptr<AudioSession>& audioSession, std::string userId,
                    std::int64_t ssrc = 0);

    bool reachesAudioSession() const override { return true; }

    // The position goes to the mixer; currentPosition is left as it was.
    void updatePosition(double angle, double distance) override;
    double vuMeter() const override;
    void setIsMute(bool muted) override;

    std::shared_ptr<AudioSession> audioSession() const { return audioSession_.lock(); }
    const std::string& userId() const { return userId_; }

  private:
    const std::weak_ptr<AudioSession> audioSession_;
    const std::string userId_;
};
