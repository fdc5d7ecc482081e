/*
 * Creates pending states that have a position from the start, and stores each later angle and
 * distance as given, without clamping.
 */
#include "core/model/PendingUserState.h"

#include "core/model/AudioSession.h"

std::shared_ptr<PendingUserState> PendingUserState::pendingUserState() {
    auto state = std::make_shared<PendingUserState>();
    state->setCurrentPosition(AudioSession::defaultSourcePosition());
    return state;
}

void PendingUserState::updatePosition(double angle, double distance) {
    setCurrentPosition(PersonPosition{angle, distance});
}
