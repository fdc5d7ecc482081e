#pragma once

#include "core/repositories/BaseRepository.h"
#include "core/requests/MeetingAndActivityRequests.h"
#include "core/requests/MeetingAndActivityResults.h"

#include <memory>

class Event;

// The cache of the activity feed's events, under their ids' texts; loaded with
// LoadEventsRequest and afterwards kept current by the event manager's pushes,
// which also empties it when the main connection closes.
class EventRepository final : public LoadingRepository<LoadEventsRequest, EventsLoadedResult> {
  public:
    std::string description() const override { return "<EventRepository>"; }

    std::shared_ptr<Event> eventWithId(const KTIdentifierValue& identifier);

  protected:
    Objects objectsOfResult(const EventsLoadedResult& result) const override;
};
