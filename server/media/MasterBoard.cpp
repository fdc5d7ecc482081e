/*
 * Keeps one entry per participant under a single mutex. An entry begins with setState() and ends
 * with remove(); the other setters change only an entry that exists, so a channel or level
 * reported late does not bring back a removed participant.
 */
#include "server/media/MasterBoard.h"

namespace ombrel::server {

void MasterBoard::setState(const std::string& userId, MasterConnectionState state) {
    std::lock_guard lock(mutex_);
    // The index operator creates the entry when it is missing, with channel -1.
    entries_[userId].status.state = state;
}

void MasterBoard::setChannel(const std::string& userId, int channel) {
    std::lock_guard lock(mutex_);
    if (auto found = entries_.find(userId); found != entries_.end()) {
        found->second.channel = channel;
    }
}

void MasterBoard::setInputLevel(const std::string& userId, unsigned int level) {
    std::lock_guard lock(mutex_);
    if (auto found = entries_.find(userId); found != entries_.end()) {
        found->second.status.inputLevel = level;
    }
}

void MasterBoard::remove(const std::string& userId) {
    std::lock_guard lock(mutex_);
    entries_.erase(userId);
}

MasterConnectionStatus MasterBoard::status(const std::string& userId) const {
    std::lock_guard lock(mutex_);
    auto found = entries_.find(userId);
    return found == entries_.end() ? MasterConnectionStatus{} : found->second.status;
}

std::vector<std::pair<std::string, int>> MasterBoard::channels() const {
    std::lock_guard lock(mutex_);
    std::vector<std::pair<std::string, int>> known;
    for (const auto& [userId, entry] : entries_) {
        // An entry still at -1 has no channel yet and is left out. The list is a copy, so callers
        // walk it without holding the lock.
        if (entry.channel >= 0) {
            known.emplace_back(userId, entry.channel);
        }
    }
    return known;
}

}  // namespace ombrel::server
