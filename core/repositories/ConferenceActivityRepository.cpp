/*
 * Loads the user's activities with one request and splits the answer into two kinds of cache
 * entry: active and scheduled activities singly, ended ones as one list under a fixed key. The
 * readers look entries up by key and cast them to the expected class, so an entry of another class
 * reads as absent.
 */
#include "core/repositories/ConferenceActivityRepository.h"

#include "core/model/ActiveConferenceActivity.h"
#include "core/model/Activity.h"
#include "core/requests/MeetingAndActivityRequests.h"
#include "core/requests/MeetingAndActivityResults.h"
#include "toolkit/KTCachedList.h"

std::optional<KTRequestIdentifier> ConferenceActivityRepository::loadAllObjects(
    const std::weak_ptr<KTAsyncRequestDelegate>& delegate) {
    return dispatchLoad(std::make_shared<LoadActivitiesRequest>(), delegate);
}

void ConferenceActivityRepository::requestWithIdDidSucceedWithResult(
    const KTRequestIdentifier& identifier, const std::any& result) {
    // An answer of another type or of an outdated load must neither fill the cache nor reach the
    // callers waiting now.
    if (identifier.requestType() !=
            KTBaseRequest::typeForClassName(LoadActivitiesRequest::kClassName) ||
        !isCurrentLoad(identifier)) {
        return;
    }
    std::shared_ptr<ActivitiesLoadedResult> loaded;
    // The pointer form of any_cast gives null instead of throwing, and matches only a value stored
    // as exactly this pointer type.
    if (const auto* response = std::any_cast<std::shared_ptr<ResponseBase>>(&result)) {
        loaded = std::dynamic_pointer_cast<ActivitiesLoadedResult>(*response);
    }
    if (!loaded) {
        requestWithIdDidFailWithError(
            identifier, requestError(RequestError::UnexpectedResponse,
                                     "The load of activities answered with another result"));
        return;
    }
    // A key missing from the answer gives an empty list, so the load still completes.
    auto listOf = [&](const std::string& key) {
        Objects objects;
        if (auto found = loaded->activities.find(key); found != loaded->activities.end()) {
            objects.assign(found->second.begin(), found->second.end());
        }
        return objects;
    };
    Objects joined = listOf(ActivitiesLoadedResult::activeKey());
    Objects scheduled = listOf(ActivitiesLoadedResult::scheduledKey());
    joined.insert(joined.end(), scheduled.begin(), scheduled.end());
    // Loaded before anything is added, so the additions start no second load.
    populateWithObjects({});
    addObjectsWithKey(listOf(ActivitiesLoadedResult::endedKey()), kEndedActivitiesKey);
    populateWithObjects(joined);
    // Cast back to ResponseBase because std::any keeps the exact type, and an any_cast like the
    // one above would miss a derived pointer.
    sendResult(std::any(std::static_pointer_cast<ResponseBase>(loaded)), identifier);
}

std::optional<std::vector<std::shared_ptr<Activity>>>
ConferenceActivityRepository::getEndedActivities() {
    auto list =
        std::dynamic_pointer_cast<KTCachedList>(objectWithId(std::string(kEndedActivitiesKey)));
    // No list means nothing is stored yet, which differs from a stored list without entries: that
    // gives an empty vector.
    if (!list) {
        return std::nullopt;
    }
    std::vector<std::shared_ptr<Activity>> activities;
    for (const auto& item : list->items()) {
        if (auto activity = std::dynamic_pointer_cast<Activity>(item)) {
            activities.push_back(std::move(activity));
        }
    }
    return activities;
}

std::shared_ptr<ActiveConferenceActivity> ConferenceActivityRepository::activeActivityWithId(
    const std::string& conferenceId) {
    return std::dynamic_pointer_cast<ActiveConferenceActivity>(objectWithId(conferenceId));
}
