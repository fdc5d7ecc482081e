/*
 * Keeps what the server received in containers behind one mutex, and wakes waiting threads when
 * something arrives or a connection opens or closes. The four event methods change the state under
 * the lock and signal the condition variable once they have released it. Readers get copies, so
 * what they hold does not change under them. The two wait methods sleep on that same variable and
 * test their own condition again after each signal.
 */
#include "server/RequestJournal.h"

namespace ombrel::server {

void RequestJournal::connectionOpened(std::uint64_t connectionId, std::string localHost) {
    {
        std::lock_guard lock(mutex_);
        open_.insert(connectionId);
        localHosts_[connectionId] = std::move(localHost);
        ++connectionCount_;
    }
    changed_.notify_all();
}

void RequestJournal::connectionClosed(std::uint64_t connectionId) {
    {
        std::lock_guard lock(mutex_);
        // Only the open mark goes. The local address and the connection count stay, so both can
        // still be read after the close.
        open_.erase(connectionId);
    }
    changed_.notify_all();
}

void RequestJournal::requestReceived(std::uint64_t connectionId, int requestKind,
                                     const OMRequest& request) {
    {
        std::lock_guard lock(mutex_);
        entries_.push_back(JournalEntry{connectionId, requestKind, request});
    }
    changed_.notify_all();
}

void RequestJournal::pushReceived(std::uint64_t connectionId, int pushKind,
                                  const OMPushDown& push) {
    {
        std::lock_guard lock(mutex_);
        pushes_.push_back(PushJournalEntry{connectionId, pushKind, push});
    }
    changed_.notify_all();
}

std::vector<PushJournalEntry> RequestJournal::pushesOfKind(int pushKind) const {
    std::lock_guard lock(mutex_);
    std::vector<PushJournalEntry> found;
    for (const auto& entry : pushes_) {
        if (entry.pushKind == pushKind) {
            found.push_back(entry);
        }
    }
    return found;
}

std::vector<JournalEntry> RequestJournal::entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
}

std::vector<JournalEntry> RequestJournal::entriesOfKind(int requestKind) const {
    std::lock_guard lock(mutex_);
    return ofKind(requestKind);
}

// The mutex is not recursive, so waitForKind(), which already holds it, has to call this and not
// entriesOfKind().
std::vector<JournalEntry> RequestJournal::ofKind(int requestKind) const {
    std::vector<JournalEntry> found;
    for (const auto& entry : entries_) {
        if (entry.requestKind == requestKind) {
            found.push_back(entry);
        }
    }
    return found;
}

std::size_t RequestJournal::connectionCount() const {
    std::lock_guard lock(mutex_);
    return connectionCount_;
}

std::string RequestJournal::localHost(std::uint64_t connectionId) const {
    std::lock_guard lock(mutex_);
    auto found = localHosts_.find(connectionId);
    return found == localHosts_.end() ? std::string() : found->second;
}

bool RequestJournal::isOpen(std::uint64_t connectionId) const {
    std::lock_guard lock(mutex_);
    return open_.count(connectionId) != 0;
}

std::optional<std::vector<JournalEntry>> RequestJournal::waitForKind(
    int requestKind, std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    std::vector<JournalEntry> found;
    // The condition is also tested before the first sleep, and it fills `found` under the lock.
    // Asking for 2 requests when 3 are there returns at once with 3.
    bool arrived = changed_.wait_for(lock, timeout, [&] {
        found = ofKind(requestKind);
        return found.size() >= count;
    });
    if (!arrived) {
        return std::nullopt;
    }
    return found;
}

bool RequestJournal::waitUntilClosed(std::uint64_t connectionId,
                                     std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    // An id that was never opened counts as closed, so the wait for it succeeds at once.
    return changed_.wait_for(lock, timeout, [&] { return open_.count(connectionId) == 0; });
}

void RequestJournal::clear() {
    std::lock_guard lock(mutex_);
    // Open connections, addresses and the connection count survive. No signal is needed, since
    // emptying the lists cannot fulfil a wait.
    entries_.clear();
    pushes_.clear();
}

}  // namespace ombrel::server
