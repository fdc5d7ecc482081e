/*
 * Answers the feed and badge requests, each by one exchange on the session the base hands in. The
 * two loads wait for a typed answer, copy its entries into a fresh result in the order received,
 * and return null when there is no answer, with the caller's error slot given straight to the
 * request. The clear first works out from the cached contact events how far it reaches, then sends
 * that time with the translated badge type, and tells the event bus only after the request has
 * succeeded.
 */
#include "core/handlers/EventAndBadgeHandlers.h"

#include "core/connection/events/EventsClearedMonitorEvent.h"
#include "core/connection/requests/RequestBuilder.h"
#include "core/model/Badge.h"
#include "core/model/ContactEvent.h"
#include "core/model/EventMapper.h"
#include "responses/Response.pb.h"

#include <chrono>
#include <optional>

namespace {

// A clear reaches 999 ms past the newest entry it has seen.
constexpr std::int64_t kClearMargin = 999;

}  // namespace

// The cast drops the fraction of a millisecond before the margin is added: a date 5000.7 ms after
// the epoch gives 5000 + 999 = 5999.
std::int64_t clearTimestampOf(const EventDate& date) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count() +
           kClearMargin;
}

std::shared_ptr<EventsLoadedResult> LoadEventsHandler::handleOnSession(
    Session& session, const LoadEventsRequest& /*request*/, platform::Error* error) {
    // Both arguments are fixed, so a repeated load asks for the same page again and does not move
    // on through the feed.
    auto answer = session.request(*RequestBuilder::loadEventsAfterEventId({}, 0),
                                  OMResponseRoot::eventsLoadedResponse(), error);
    if (!answer) {
        return nullptr;
    }
    auto result = std::make_shared<EventsLoadedResult>();
    for (const OMEvent& event : answer->eventsList()) {
        result->events.push_back(EventMapper::eventWithProtocolEvent(event, eventFactory()));
    }
    return result;
}

// Translates the model's badge constants into the protocol's. A value without a case shares the
// result of kLiveConference, so a new Badge constant needs its own case here, or its clear goes
// out as one of live conferences.
std::int32_t ClearEventsHandler::protocolBadgeType(std::int32_t badgeType) {
    switch (badgeType) {
        case Badge::kLiveConference:
            return OM_BADGE_COUNTER_TYPE_LIVE_CONFERENCES;
        case Badge::kMissedConference:
            return OM_BADGE_COUNTER_TYPE_MISSED_CONFERENCES;
        case Badge::kConferenceInvitation:
            return OM_BADGE_COUNTER_TYPE_CONFERENCE_INVITATIONS;
        case Badge::kScheduledConference:
            return OM_BADGE_COUNTER_TYPE_SCHEDULED_CONFERENCES;
        case Badge::kMeeting:
            return OM_BADGE_COUNTER_TYPE_MEETINGS;
        case Badge::kAll:
            return OM_BADGE_COUNTER_TYPE_ALL;
        default:
            return OM_BADGE_COUNTER_TYPE_LIVE_CONFERENCES;
    }
}

std::int64_t ClearEventsHandler::lastContactEventTimestamp() {
    // Starts empty rather than at zero, so the first contact event is taken whatever its date.
    // With events at 3000 and 5000 ms the result is 5999, in whichever order the repository lists
    // them.
    std::optional<EventDate> latest;
    for (const auto& object : contactEventRepository->getAllObjects()) {
        if (auto event = std::dynamic_pointer_cast<ContactEvent>(object)) {
            if (!latest || event->date() > *latest) {
                latest = event->date();
            }
        }
    }
    return latest ? clearTimestampOf(*latest) : kClearMargin;
}

void ClearEventsHandler::handleOnSession(Session& session, const ClearEventsRequest& request,
                                         platform::Error* error) {
    // The outcome is read from a local slot, so this method can tell success from failure without
    // looking into the caller's pointer; the error is then moved on to the caller.
    platform::Error slot;
    session.request(*RequestBuilder::clearEvents(lastContactEventTimestamp(),
                                                 protocolBadgeType(request.badgeType)),
                    &slot);
    if (slot.isSet()) {
        platform::setError(error, std::move(slot));
        return;
    }
    eventBus->publishEvent(std::make_shared<const EventsClearedMonitorEvent>());
}

std::shared_ptr<BadgesLoadedResult> LoadBadgesHandler::handleOnSession(
    Session& session, const LoadBadgesRequest& /*request*/, platform::Error* error) {
    auto answer = session.request(*RequestBuilder::getBadgeCounter({OM_BADGE_COUNTER_TYPE_ALL}),
                                  OMResponseRoot::badgeCounterGetResponse(), error);
    if (!answer) {
        return nullptr;
    }
    // An answer without counters still yields a result, with an empty list; null is kept for a
    // failed request.
    auto result = std::make_shared<BadgesLoadedResult>();
    for (const OMBadgeCounter& counter : answer->badgeCountersList()) {
        result->badges.push_back(Badge::fromProtocol(counter));
    }
    return result;
}
