/*
 * Maps connection ids to roles under one mutex. Recording an id again overwrites its entry, and
 * lookups hand out copies, so a caller never holds a reference into the map after the lock is
 * released.
 */
#include "core/connection/sessions/ConnectionRoleRegistry.h"

void ConnectionRoleRegistry::setMainConnection(std::uint64_t connectionId) {
    std::lock_guard lock(mutex_);
    // One main connection at a time: a reconnect replaces the one before.
    std::erase_if(roles_, [](const auto& entry) { return entry.second.role == Role::Main; });
    // With 7 recorded as main, recording 9 removes 7 and leaves 9; a late forgetConnection(7) then
    // finds nothing and 9 stays.
    roles_[connectionId] = Entry{Role::Main, {}};
}

void ConnectionRoleRegistry::setConferenceConnection(std::uint64_t connectionId,
                                                     const KTGUID& conferenceId) {
    std::lock_guard lock(mutex_);
    roles_[connectionId] = Entry{Role::Conference, conferenceId};
}

void ConnectionRoleRegistry::forgetConnection(std::uint64_t connectionId) {
    std::lock_guard lock(mutex_);
    roles_.erase(connectionId);
}

std::optional<ConnectionRoleRegistry::Entry> ConnectionRoleRegistry::roleOfConnection(
    std::uint64_t connectionId) const {
    std::lock_guard lock(mutex_);
    auto found = roles_.find(connectionId);
    if (found == roles_.end()) {
        return std::nullopt;
    }
    return found->second;
}
