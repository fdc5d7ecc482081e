#pragma once

#include "core/model/AudioUserState.h"

#include <memory>

// A participant without live audio: it keeps the last position the window gave,
// so that the participant stands there once its stream is added. Mute waits for
// the active state; the level reads 0.
class PendingUserState : public AudioUserState {
  public:
    // A pending state at the session's default source position.
    static std::shared_ptr<PendingUserState> pendingUserState();

    void updatePosition(double angle, double distance) override;
};
