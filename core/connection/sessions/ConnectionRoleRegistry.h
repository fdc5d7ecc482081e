#pragma once

#include "platform/di/Container.h"
#include "toolkit/KTGUID.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <unordered_map>

// What each live connection is for, by the connection id its messages carry: the
// push aggregator accepts a push only from a connection that may send it. The
// session stores record their connections when they connect them and forget them
// when they end; a connection never recorded (a one-shot connection) is nobody's,
// and its pushes are dropped. One shared instance; thread-safe.
class ConnectionRoleRegistry {
  public:
    static constexpr platform::di::Scope kContainerScope = platform::di::Scope::Shared;

    enum class Role {
        Main,        // the logged-in user's session
        Conference,  // the connection to one conference's manager
    };
    struct Entry {
        Role role = Role::Main;
        KTGUID conferenceId;  // for Role::Conference
    };

    void setMainConnection(std::uint64_t connectionId);
    void setConferenceConnection(std::uint64_t connectionId, const KTGUID& conferenceId);
    void forgetConnection(std::uint64_t connectionId);

    std::optional<Entry> roleOfConnection(std::uint64_t connectionId) const;

  private:
    mutable std::mutex mutex_;  // guards roles_
    std::unordered_map<std::uint64_t, Entry> roles_;
};
