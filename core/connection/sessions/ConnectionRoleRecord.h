#pragma once

#include "core/connection/sessions/ConnectionRoleRegistry.h"
#include "toolkit/KTGUID.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

// One session connection's entry in the connection role registry, kept by the
// lifecycle delegate of that connection: recorded before the connection opens,
// forgotten when it closes, ends or never came up. Without a registry it records
// nothing. Thread-safe: the close is heard on the socket's thread.
class ConnectionRoleRecord {
  public:
    explicit ConnectionRoleRecord(std::shared_ptr<ConnectionRoleRegistry> registry)
        : registry_(std::move(registry)) {}

    void recordMain(std::uint64_t connectionId);
    void recordConference(std::uint64_t connectionId, const KTGUID& conferenceId);
    // Forgets the recorded connection, once; a later connection of the same role
    // recorded by someone else stays.
    void forget();

  private:
    const std::shared_ptr<ConnectionRoleRegistry> registry_;
    std::mutex mutex_;  // guards connectionId_
    std::optional<std::uint64_t> connectionId_;
};
