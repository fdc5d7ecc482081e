#pragma once

#include "core/repositories/BaseRepository.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class Activity;
class ActiveConferenceActivity;

// Every activity of the user, loaded once from the server (LoadActivitiesRequest)
// and kept current by the activity manager: the active and scheduled activities
// under their identifiers, the ended ones of the load as one list under
// "ended_activities_key", and each activity that ends later under its own
// identifier. Read and written by the activity manager, the activity service, the
// badge manager and the conference handlers.
class ConferenceActivityRepository final : public BaseRepository {
  public:
    static constexpr const char* kEndedActivitiesKey = "ended_activities_key";

    std::optional<KTRequestIdentifier> loadAllObjects(
        const std::weak_ptr<KTAsyncRequestDelegate>& delegate) override;
    // The load's answer: marked loaded first, the ended list stored under its key,
    // then the active and scheduled activities added (those a push added meanwhile
    // stay), then the waiting callers answered.
    void requestWithIdDidSucceedWithResult(const KTRequestIdentifier& identifier,
                                           const std::any& result) override;

    // The ended activities of the last load, in the server's order; none before it.
    // Reading starts the load when none has started.
    std::optional<std::vector<std::shared_ptr<Activity>>> getEndedActivities();
    // The active activity of that conference id text; none when absent or of another kind.
    std::shared_ptr<ActiveConferenceActivity> activeActivityWithId(const std::string& conferenceId);

    std::string description() const override { return "<ConferenceActivityRepository>"; }
};
