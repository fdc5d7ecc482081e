/*
 * Keeps one switch behind a mutex, so different threads can set and read it.
 */
#include "server/ConferenceScript.h"

namespace ombrel::server {

void ConferenceScript::setJoinAnswersWithoutCandidates(bool without) {
    std::lock_guard lock(mutex_);
    joinAnswersWithoutCandidates_ = without;
}

bool ConferenceScript::joinAnswersWithoutCandidates() const {
    // Held only for the copy; a later set does not change the value returned.
    std::lock_guard lock(mutex_);
    return joinAnswersWithoutCandidates_;
}

}  // namespace ombrel::server
