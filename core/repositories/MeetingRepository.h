#pragma once

#include "core/repositories/BaseRepository.h"
#include "core/requests/MeetingAndActivityRequests.h"
#include "core/requests/MeetingAndActivityResults.h"

#include <memory>
#include <string>

class Meeting;

// The cache of the user's meetings under their ids' texts, loaded with
// LoadMeetingsRequest and afterwards kept current by the meeting manager's pushes,
// which also empties it when the main connection closes.
class MeetingRepository final
    : public LoadingRepository<LoadMeetingsRequest, MeetingsLoadedResult> {
  public:
    std::string description() const override { return "<MeetingRepository>"; }

    // The cached meeting of that id text; none when absent (the look-up starts the
    // load when the repository is not loaded).
    std::shared_ptr<Meeting> meetingWithId(const std::string& identifier);

  protected:
    Objects objectsOfResult(const MeetingsLoadedResult& result) const override;
};
