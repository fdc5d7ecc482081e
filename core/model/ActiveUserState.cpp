/*
 * Passes each call on to the audio session under the stored user id. The weak reference is locked
 * anew every time, and the resulting strong pointer keeps the session alive until the call
 * returns.
 */
#include "core/model/ActiveUserState.h"

#include "core/model/AudioSession.h"

ActiveUserState::ActiveUserState(const std::weak_ptr<AudioSession>& audioSession,
                                 std::string userId, std::int64_t /*ssrc*/)
    : audioSession_(audioSession), userId_(std::move(userId)) {}

void ActiveUserState::updatePosition(double angle, double distance) {
    if (auto session = audioSession_.lock()) {
        session->updatePositionOfUser(userId_, angle, distance);
    }
}

double ActiveUserState::vuMeter() const {
    auto session = audioSession_.lock();
    // A session that is gone reads as silence, 0.0.
    return session ? session->getVuMeterLevelofUser(userId_) : 0.0;
}

void ActiveUserState::setIsMute(bool muted) {
    auto session = audioSession_.lock();
    if (!session) {
        return;
    }
    if (muted) {
        session->muteUser(userId_);
    } else {
        session->unmuteUser(userId_);
    }
}
