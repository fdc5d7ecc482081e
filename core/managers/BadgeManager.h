#pragma once

#include "core/managers/FlushingManager.h"
#include "core/repositories/BadgeRepository.h"
#include "core/repositories/ConferenceActivityRepository.h"
#include "core/repositories/ContactEventRepository.h"
#include "platform/di/Injections.h"
#include "pushes/PushUp.om.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Keeps the unread counters: applies the server's counter pushes, recounts after
// the user cleared a list in any session, adds one when the client itself
// creates a conference, resets after the client's own clear requests and empties
// the badge repository when the main connection closes. Only badges the
// repository holds change; a type the server did not return is never created.
//
// Every change of a badge is made on the main thread, where the screens read
// them: pushes and bus events arrive there (BaseManager), and the increments that
// the creating handlers ask for on their executor threads are posted there. So no
// increment is lost between two counter pushes, and no value is read half-written.
class BadgeManager final : public FlushingManager {
  public:
    static void declareInjections(platform::di::Injections<BadgeManager>& in) {
        in.inherit<BaseManager>();
        in.property("contactEventRepository", &BadgeManager::contactEventRepository);
        in.property("badgeRepository", &BadgeManager::badgeRepository);
        in.property("conferenceActivityRepository", &BadgeManager::conferenceActivityRepository);
    }

    std::vector<std::string> followedEventTypes() const override;
    // The client's own clear requests succeeded: the missed-conference or the
    // invitation badge is 0. On the main thread.
    void eventBus(KTEventBus& bus, const std::shared_ptr<const KTEvent>& event) override;

    void handleOMBadgeCounterUpdatedPushUp(const OMBadgeCounterUpdatedPushUp& push);
    void handleOMOwnActivitiesClearedPushUp(const OMOwnActivitiesClearedPushUp& push);
    void handleOMOwnEventsClearedPushUp(const OMOwnEventsClearedPushUp& push);
    // Accepted and left to the server's counter pushes.
    void handleOMConferenceDestroyedPushUp(const OMConferenceDestroyedPushUp& push);
    void handleOMInvitationReceivedPushUp(const OMInvitationReceivedPushUp& push);
    void handleOMContactSubscriptionReceivedPushUp(const OMContactSubscriptionReceivedPushUp& push);
    void handleOMOwnConferenceCreatedPushUp(const OMOwnConferenceCreatedPushUp& push);

    // Sets the held badge of that type; nothing when none is held. Main thread.
    void notifyBadgeChanged(std::int32_t type, std::int32_t value);
    // Adds or takes one from the held badge of that type, on the main thread: from
    // another thread the change is posted there.
    void notifyBadgeIncremented(std::int32_t type);
    void notifyBadgeDecremented(std::int32_t type);
    void processBadgeCounterUpdate(const OMBadgeCounter& counter);

    // The received contact events dated after `timestamp` (milliseconds since 1970).
    std::int32_t receivedContactEventsAfter(std::int64_t timestamp);
    // The missed conferences that ended since the load (destruction pushes) and
    // started after `timestamp` (milliseconds since 1970). The load's own ended
    // list is one entry of the repository and is not counted.
    std::int32_t missedConferencesAfter(std::int64_t timestamp);

    std::shared_ptr<ContactEventRepository> contactEventRepository;
    std::shared_ptr<BadgeRepository> badgeRepository;
    std::shared_ptr<ConferenceActivityRepository> conferenceActivityRepository;

  protected:
    void declarePushHandlers() override;
    std::vector<std::shared_ptr<KTCacheConnector>> flushedRepositories() const override {
        return {badgeRepository};
    }

  private:
    // Adds `step` to the held badge's value, on the main thread.
    void changeBy(std::int32_t type, std::int32_t step);

    // Held while a recount reads the repositories; released before the badge is set.
    std::recursive_mutex lock_;
};
