#pragma once

#include "envelope/ClientCommon.pb.h"
#include "requests/Request.pb.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace ombrel::server {

// One request as the server received it, and the connection it came on.
struct JournalEntry {
    std::uint64_t connectionId = 0;
    int requestKind = 0;  // the extension number of the request's payload
    OMRequest request;
};

// One client push as the server received it.
struct PushJournalEntry {
    std::uint64_t connectionId = 0;
    int pushKind = 0;  // the extension number of the push's payload
    OMPushDown push;
};

// The server's record of every request it received and of the connections they
// came on, so that tests can see what the client sent where: which connection,
// whether that connection is still open. Written on the server's thread, read from
// any thread.
class RequestJournal {
  public:
    // `localHost`: the server's address the connection came to.
    void connectionOpened(std::uint64_t connectionId, std::string localHost = {});
    void connectionClosed(std::uint64_t connectionId);
    void requestReceived(std::uint64_t connectionId, int requestKind, const OMRequest& request);
    void pushReceived(std::uint64_t connectionId, int pushKind, const OMPushDown& push);

    std::vector<JournalEntry> entries() const;
    // The requests of one kind, in the order received.
    std::vector<JournalEntry> entriesOfKind(int requestKind) const;
    // The client pushes of one kind, in the order received.
    std::vector<PushJournalEntry> pushesOfKind(int pushKind) const;
    // How many connections were accepted so far.
    std::size_t connectionCount() const;
    bool isOpen(std::uint64_t connectionId) const;
    // The server's address the connection came to; empty when unknown.
    std::string localHost(std::uint64_t connectionId) const;

    // Waits until `count` requests of `requestKind` have arrived; those requests,
    // or none when the wait ran out first.
    std::optional<std::vector<JournalEntry>> waitForKind(
        int requestKind, std::size_t count,
        std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
    // Waits until the connection is closed; false when the wait ran out first.
    bool waitUntilClosed(std::uint64_t connectionId,
                         std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;

    void clear();

  private:
    std::vector<JournalEntry> ofKind(int requestKind) const;  // with the lock held

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<JournalEntry> entries_;
    std::vector<PushJournalEntry> pushes_;
    std::set<std::uint64_t> open_;
    std::map<std::uint64_t, std::string> localHosts_;
    std::size_t connectionCount_ = 0;
};

}  // namespace ombrel::server
