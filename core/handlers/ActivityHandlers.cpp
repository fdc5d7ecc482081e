/*
 * Turns one server answer into the three keyed lists of the history, and clears that history with
 * a single timestamp. The load hands the lists back in its result and files nothing but
 * conferences missing from the conference repository. The clear works from the ended activities
 * already in the activity repository, so what it sends depends on what was filed there before.
 */
#include "core/handlers/ActivityHandlers.h"

#include "core/connection/events/ActivitiesClearedMonitorEvent.h"
#include "core/connection/requests/RequestBuilder.h"
#include "core/handlers/EventAndBadgeHandlers.h"
#include "responses/Response.pb.h"

#include <optional>

std::shared_ptr<ActivitiesLoadedResult> LoadActivitiesHandler::handleOnSession(
    Session& session, const LoadActivitiesRequest& /*request*/, platform::Error* error) {
    auto answer = session.request(*RequestBuilder::loadActivities(),
                                  OMResponseRoot::activitiesLoadedResponse(), error);
    if (!answer) {
        return nullptr;
    }
    std::vector<std::shared_ptr<Activity>> active;
    std::vector<std::shared_ptr<Activity>> ended;
    std::vector<std::shared_ptr<Activity>> scheduled;
    for (const auto& message : answer->activeConferencesList()) {
        auto activity =
            ActiveConferenceActivity::activeConferencefromProtocol(message, activeFactory());
        // The activity is new and unobserved, so it is set here; the conference's
        // audio session answers from any thread.
        const std::string id = activity->conferenceId() ? activity->conferenceId()->string() : "";
        // An activity without a conference id looks up the empty string; the id test in the else
        // branch then keeps a conference from being made out of it.
        if (auto held = conferenceRepository->conferenceWithId(id)) {
            const bool heard = held->audioSession() && held->audioSession()->isStarted();
            activity->setStatus(heard ? 1 : 0);
        } else if (activity->conferenceId()) {
            conferenceRepository->addObject(
                Conference::conferenceFromActiveConferenceActivity(*activity, conferenceFactory()));
        }
        // The move comes last, since the steps above still read the activity.
        active.push_back(std::move(activity));
    }
    for (const auto& message : answer->endedConferencesList()) {
        ended.push_back(
            EndedConferenceActivity::endedConferencefromProtocol(message, endedFactory()));
    }
    for (const auto& message : answer->scheduledConferencesList()) {
        scheduled.push_back(ScheduledConferenceActivity::scheduledConferencefromProtocol(
            message, scheduledFactory()));
    }
    auto result = std::make_shared<ActivitiesLoadedResult>();
    result->activities[ActivitiesLoadedResult::activeKey()] = std::move(active);
    result->activities[ActivitiesLoadedResult::endedKey()] = std::move(ended);
    result->activities[ActivitiesLoadedResult::scheduledKey()] = std::move(scheduled);
    return result;
}

// Starts alone are not enough: an activity from 10:00 to 11:00 outlasts one from 10:30 to 10:40,
// so 11:00 is kept although the second started later.
std::int64_t ClearActivitiesHandler::lastActivityTimestamp() {
    std::optional<ActivityDate> latest;
    auto keep = [&latest](const ActivityDate& date) {
        if (!latest || date > *latest) {
            latest = date;
        }
    };
    // A repository with no list counts as an empty one, which leads to 999 below.
    for (const auto& activity : activityRepository->getEndedActivities().value_or(
             std::vector<std::shared_ptr<Activity>>{})) {
        keep(activity->date());
        if (auto ended = std::dynamic_pointer_cast<EndedConferenceActivity>(activity)) {
            keep(ended->dateWithDuration());
        }
    }
    return latest ? clearTimestampOf(*latest) : 999;
}

void ClearActivitiesHandler::handleOnSession(Session& session,
                                             const ClearActivitiesRequest& /*request*/,
                                             platform::Error* error) {
    // A slot of its own shows whether this request failed, whatever the caller passed as error.
    platform::Error slot;
    session.request(*RequestBuilder::clearActivities(lastActivityTimestamp()), &slot);
    if (slot.isSet()) {
        platform::setError(error, std::move(slot));
        return;
    }
    // Reached only without a failure, so listeners never hear of a clearing that the server
    // refused.
    eventBus->publishEvent(std::make_shared<const ActivitiesClearedMonitorEvent>());
}
