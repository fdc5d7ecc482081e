#pragma once

#include "core/repositories/BaseRepository.h"
#include "core/requests/MeetingAndActivityRequests.h"
#include "core/requests/MeetingAndActivityResults.h"

#include <cstdint>
#include <memory>

class Badge;

// The unread counters the server returned at load, one badge per type under the
// type's name. The load asks for every counter; a type the server did not return
// is never created afterwards. The badge manager empties it when the main
// connection closes.
class BadgeRepository final : public LoadingRepository<LoadBadgesRequest, BadgesLoadedResult> {
  public:
    std::string description() const override { return "<BadgeRepository>"; }

    // The held badge of that type; none when absent (the look-up starts the load
    // when the repository is not loaded).
    std::shared_ptr<Badge> badgeOfType(std::int32_t type);

  protected:
    Objects objectsOfResult(const BadgesLoadedResult& result) const override;
};
