/*
 * Holds the scripted behaviour under one mutex, so that a test's thread can change it while the
 * server's thread reads it. There is at most one action per request kind, and setting another
 * replaces it. take() uses an action up, while failsWithError() only looks at it.
 */
#include "server/ServerScript.h"

namespace ombrel::server {

void ServerScript::set(int requestKind, RequestAction action) {
    std::lock_guard lock(mutex_);
    actions_[requestKind] = std::move(action);
}

void ServerScript::clear() {
    std::lock_guard lock(mutex_);
    actions_.clear();
    writeChunk_ = 0;
    refuseConnections_ = false;
    conferences_.setJoinAnswersWithoutCandidates(false);
}

std::optional<RequestAction> ServerScript::take(int requestKind) {
    std::lock_guard lock(mutex_);
    auto found = actions_.find(requestKind);
    if (found == actions_.end()) {
        return std::nullopt;
    }
    // Copied before the count goes down, since the erase destroys the stored action. With `times`
    // 2, the first call leaves 1, the second erases the entry, and the third finds nothing.
    RequestAction action = found->second;
    if (found->second.times) {
        if (--*found->second.times <= 0) {
            actions_.erase(found);
        }
    }
    return action;
}

bool ServerScript::failsWithError(int requestKind) const {
    std::lock_guard lock(mutex_);
    auto found = actions_.find(requestKind);
    return found != actions_.end() && found->second.kind == RequestAction::Kind::Error;
}

void ServerScript::setWriteChunk(std::size_t chunk) {
    std::lock_guard lock(mutex_);
    writeChunk_ = chunk;
}

std::size_t ServerScript::writeChunk() const {
    std::lock_guard lock(mutex_);
    return writeChunk_;
}

void ServerScript::setRefuseConnections(bool refuse) {
    std::lock_guard lock(mutex_);
    refuseConnections_ = refuse;
}

bool ServerScript::refusesConnections() const {
    std::lock_guard lock(mutex_);
    return refuseConnections_;
}

}  // namespace ombrel::server
