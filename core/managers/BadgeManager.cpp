/*
 * Turns counter pushes, clears of a list and local increments into new values on the badges that
 * badgeRepository holds. Server counters and the client's own clear events set an absolute value
 * through notifyBadgeChanged. A clear that arrives as a push carries a time, so the repositories
 * are recounted for entries dated later and the result goes the same way. Increments and
 * decrements pass through changeBy instead, which reads and writes the value in one step on the
 * main thread.
 */
#include "core/managers/BadgeManager.h"

#include "core/connection/events/ActivitiesClearedMonitorEvent.h"
#include "core/connection/events/EventsClearedMonitorEvent.h"
#include "core/connection/events/UserLogoutMonitorEvent.h"
#include "core/model/Badge.h"
#include "core/model/ContactEvent.h"
#include "core/model/EndedConferenceActivity.h"
#include "core/model/Event.h"
#include "platform/runloop/MainQueue.h"

void BadgeManager::declarePushHandlers() {
    handles(&BadgeManager::handleOMConferenceDestroyedPushUp);
    handles(&BadgeManager::handleOMInvitationReceivedPushUp);
    handles(&BadgeManager::handleOMContactSubscriptionReceivedPushUp);
    handles(&BadgeManager::handleOMOwnActivitiesClearedPushUp);
    handles(&BadgeManager::handleOMOwnEventsClearedPushUp);
    handles(&BadgeManager::handleOMOwnConferenceCreatedPushUp);
    handles(&BadgeManager::handleOMBadgeCounterUpdatedPushUp);
}

// registerAtEventBus subscribes to exactly the types returned here, so the base's list has to be
// kept: a type left out never reaches eventBus.
std::vector<std::string> BadgeManager::followedEventTypes() const {
    std::vector<std::string> types = FlushingManager::followedEventTypes();
    types.emplace_back(EventsClearedMonitorEvent::classEventType());
    types.emplace_back(ActivitiesClearedMonitorEvent::classEventType());
    types.emplace_back(UserLogoutMonitorEvent::classEventType());
    return types;
}

void BadgeManager::eventBus(KTEventBus& bus, const std::shared_ptr<const KTEvent>& event) {
    FlushingManager::eventBus(bus, event);
    if (event->eventType() == ActivitiesClearedMonitorEvent::classEventType()) {
        notifyBadgeChanged(Badge::kMissedConference, 0);
    } else if (event->eventType() == EventsClearedMonitorEvent::classEventType()) {
        notifyBadgeChanged(Badge::kConferenceInvitation, 0);
    }
}

void BadgeManager::handleOMBadgeCounterUpdatedPushUp(const OMBadgeCounterUpdatedPushUp& push) {
    // Counters are applied one by one in list order, so the last one wins if a type comes twice.
    // Badges of types that the push does not name keep their value.
    for (const OMBadgeCounter& counter : push.badgeCountersList()) {
        processBadgeCounterUpdate(counter);
    }
}

void BadgeManager::handleOMOwnActivitiesClearedPushUp(const OMOwnActivitiesClearedPushUp& push) {
    // Conferences missed after the clear still count, so the badge may stay above 0. The recount
    // has finished and let go of lock_ before the badge is touched.
    notifyBadgeChanged(Badge::kMissedConference, missedConferencesAfter(push.timestamp()));
}

void BadgeManager::handleOMOwnEventsClearedPushUp(const OMOwnEventsClearedPushUp& push) {
    notifyBadgeChanged(Badge::kConferenceInvitation, receivedContactEventsAfter(push.timestamp()));
}

void BadgeManager::handleOMConferenceDestroyedPushUp(const OMConferenceDestroyedPushUp& /*push*/) {}

void BadgeManager::handleOMInvitationReceivedPushUp(const OMInvitationReceivedPushUp& /*push*/) {}

void BadgeManager::handleOMContactSubscriptionReceivedPushUp(
    const OMContactSubscriptionReceivedPushUp& /*push*/) {}

void BadgeManager::handleOMOwnConferenceCreatedPushUp(
    const OMOwnConferenceCreatedPushUp& /*push*/) {}

namespace {

// The entries of `objects` of kind `Entry` that `counts` keeps and that are dated
// after `timestamp` (milliseconds since 1970).
template <typename Entry, typename Objects, typename Keep>
std::int32_t countDatedAfter(const Objects& objects, std::int64_t timestamp, Keep counts) {
    const EventDate cleared = Event::dateFromMilliseconds(timestamp);
    std::int32_t count = 0;
    for (const auto& object : objects) {
        auto entry = std::dynamic_pointer_cast<Entry>(object);
        // The comparison is strict, so an entry dated exactly at the clear counts as cleared: with
        // a clear at 5000 ms, entries at 4000, 5000 and 6000 give 1. Objects of another kind fail
        // the cast above and are passed over.
        if (entry && counts(*entry) && entry->date() > cleared) {
            ++count;
        }
    }
    return count;
}

}  // namespace

std::int32_t BadgeManager::receivedContactEventsAfter(std::int64_t timestamp) {
    std::lock_guard hold(lock_);
    return countDatedAfter<ReceivedContactEvent>(contactEventRepository->getAllObjects(), timestamp,
                                                 [](const auto&) { return true; });
}

std::int32_t BadgeManager::missedConferencesAfter(std::int64_t timestamp) {
    std::lock_guard hold(lock_);
    return countDatedAfter<EndedConferenceActivity>(
        conferenceActivityRepository->getAllObjects(), timestamp,
        [](const auto& ended) { return ended.status() == EndedConferenceStatus::kMissed; });
}

void BadgeManager::notifyBadgeChanged(std::int32_t type, std::int32_t value) {
    if (auto badge = badgeRepository->badgeOfType(type)) {
        badge->setValue(value);
    }
}

void BadgeManager::notifyBadgeIncremented(std::int32_t type) {
    changeBy(type, 1);
}

void BadgeManager::notifyBadgeDecremented(std::int32_t type) {
    changeBy(type, -1);
}

void BadgeManager::processBadgeCounterUpdate(const OMBadgeCounter& counter) {
    // The server's number replaces the value and is not added to it: a badge raised locally to 3
    // that receives 5 ends at 5.
    notifyBadgeChanged(Badge::typeFromProtocol(counter.badgeCounterType()), counter.number());
}

void BadgeManager::changeBy(std::int32_t type, std::int32_t step) {
    // The change may run later from the main queue, so it holds the manager weakly and does
    // nothing once the manager is gone.
    auto change = [weak = std::weak_ptr(std::static_pointer_cast<BadgeManager>(shared_from_this())),
                   type, step] {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        // The badge is looked up when the change runs, not when it was asked for, so one removed
        // from the repository in between is left alone.
        if (auto badge = self->badgeRepository->badgeOfType(type)) {
            badge->setValue(badge->value() + step);
        }
    };
    std::shared_ptr<platform::MainQueue> queue = platform::MainQueue::main();
    // On the main thread the new value is in place when the call returns; from another thread the
    // call returns before the change is made.
    if (queue->isMainThread()) {
        change();
    } else {
        queue->post(std::move(change));
    }
}
