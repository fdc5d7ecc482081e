#pragma once

#include "platform/di/Container.h"

#include <cstdint>

// How many people a conference invitation may name. The screens hold it; the limit
// is fixed, so a value set is not kept.
class ConferenceSettings {
  public:
    static constexpr platform::di::Scope kContainerScope = platform::di::Scope::Shared;
    static constexpr std::int64_t kMaxInvitesInConference = 7;

    std::int64_t maxInvitesInConference() const { return kMaxInvitesInConference; }
    void setMaxInvitesInConference(std::int64_t /*count*/) {}
};
