#include "core/model/AudioUserState.h"

#include "core/model/AudioSession.h"

void AudioUserState::updatePosition(double /*angle*/, double /*distance*/) {
    setCurrentPosition(AudioSession::defaultSourcePosition());
}

double AudioUserState::vuMeter() const {
    std::lock_guard lock(mutex_);
    return vuMeter_;
}

std::optional<PersonPosition> AudioUserState::currentPosition() const {
    std::lock_guard lock(mutex_);
    return currentPosition_;
}

void AudioUserState::setCurrentPosition(std::optional<PersonPosition> position) {
    std::lock_guard lock(mutex_);
    currentPosition_ = position;
}

void AudioUserState::setVuMeter(double level) {
    std::lock_guard lock(mutex_);
    vuMeter_ = level;
}
