#pragma once

// The handlers of the conference history, on the main session: its load, which
// also files the live conferences the client does not hold yet, and its clearing.

#include "core/connection/sessions/Session.h"
#include "core/handlers/OneWayHandler.h"
#include "core/handlers/TwoWayHandler.h"
#include "core/model/ActiveConferenceActivity.h"
#include "core/model/Conference.h"
#include "core/model/EndedConferenceActivity.h"
#include "core/model/ScheduledConferenceActivity.h"
#include "core/repositories/ConferenceActivityRepository.h"
#include "core/repositories/ConferenceRepository.h"
#include "core/requests/MeetingAndActivityRequests.h"
#include "core/requests/MeetingAndActivityResults.h"
#include "platform/di/Container.h"
#include "platform/di/Injections.h"
#include "toolkit/KTEventBus.h"

#include <cstdint>
#include <memory>

// The live, ended and scheduled activities, each list in the server's order under
// its key. A live activity whose conference the client holds reads 1 when that
// conference's audio session is started and 0 otherwise; one whose conference it
// does not hold brings that conference into the conference repository.
class LoadActivitiesHandler final
    : public TwoWayHandler<LoadActivitiesRequest, ActivitiesLoadedResult> {
  public:
    static void declareInjections(platform::di::Injections<LoadActivitiesHandler>& in) {
        in.inherit<TwoWayHandler<LoadActivitiesRequest, ActivitiesLoadedResult>>();
        in.property("conferenceRepository", &LoadActivitiesHandler::conferenceRepository);
        in.factory("activeFactory", &LoadActivitiesHandler::activeFactory);
        in.factory("endedFactory", &LoadActivitiesHandler::endedFactory);
        in.factory("scheduledFactory", &LoadActivitiesHandler::scheduledFactory);
        in.factory("conferenceFactory", &LoadActivitiesHandler::conferenceFactory);
    }

    std::shared_ptr<ConferenceRepository> conferenceRepository;
    platform::di::Factory<ActiveConferenceActivity> activeFactory;
    platform::di::Factory<EndedConferenceActivity> endedFactory;
    platform::di::Factory<ScheduledConferenceActivity> scheduledFactory;
    platform::di::Factory<Conference> conferenceFactory;

  protected:
    std::shared_ptr<ActivitiesLoadedResult> handleOnSession(Session& session,
                                                            const LoadActivitiesRequest& request,
                                                            platform::Error* error) override;
};

// Tells the server the history is read up to the latest start or end of its ended
// activities (plus 999 ms; 999 when there is none); once acknowledged, publishes
// ActivitiesClearedMonitorEvent.
class ClearActivitiesHandler final : public OneWayHandler<ClearActivitiesRequest> {
  public:
    static void declareInjections(platform::di::Injections<ClearActivitiesHandler>& in) {
        in.inherit<OneWayHandler<ClearActivitiesRequest>>();
        in.property("activityRepository", &ClearActivitiesHandler::activityRepository);
        in.property("eventBus", &ClearActivitiesHandler::eventBus);
    }

    // The latest of every ended activity's date and end, whatever their order.
    std::int64_t lastActivityTimestamp();

    std::shared_ptr<ConferenceActivityRepository> activityRepository;
    std::shared_ptr<KTEventBus> eventBus;

  protected:
    void handleOnSession(Session& session, const ClearActivitiesRequest& request,
                         platform::Error* error) override;
};
