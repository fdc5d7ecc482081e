/*
 * Remembers the id of one connection while passing its role on to the shared registry, so that
 * forget can later remove that entry by id alone.
 */
#include "core/connection/sessions/ConnectionRoleRecord.h"

void ConnectionRoleRecord::recordMain(std::uint64_t connectionId) {
    if (!registry_) {
        return;
    }
    // Held across the registry call too, so a forget from another thread can't run between storing
    // the id and registering it.
    std::lock_guard lock(mutex_);
    connectionId_ = connectionId;
    registry_->setMainConnection(connectionId);
}

void ConnectionRoleRecord::recordConference(std::uint64_t connectionId,
                                            const KTGUID& conferenceId) {
    if (!registry_) {
        return;
    }
    std::lock_guard lock(mutex_);
    connectionId_ = connectionId;
    registry_->setConferenceConnection(connectionId, conferenceId);
}

void ConnectionRoleRecord::forget() {
    if (!registry_) {
        return;
    }
    std::lock_guard lock(mutex_);
    if (connectionId_) {
        registry_->forgetConnection(*connectionId_);
        connectionId_.reset();
    }
}
