/*
 * Turns conference pushes into changes of the stored activities: active ones are added, given a
 * new status or replaced by an ended one, and scheduled ones are added, swapped or removed.
 * Handlers that need an id from the wire do nothing when it yields none. The destroyed, joined and
 * declined pushes tell the delegates before the repository is touched. When the connection closes,
 * the conference activities are flushed.
 */
#include "core/managers/ActivityManager.h"

#include "core/connection/events/ConnectionClosedMonitorEvent.h"
#include "core/model/ActiveConferenceActivity.h"
#include "core/model/Conference.h"
#include "core/model/ContactInvitation.h"
#include "core/model/EndedConferenceActivity.h"
#include "core/model/Invitation.h"
#include "core/model/ScheduledConferenceActivity.h"
#include "core/model/ShortProfile.h"

#include <chrono>

// A push handler added to this class needs its own line here to be registered.
void ActivityManager::declarePushHandlers() {
    handles(&ActivityManager::handleOMOwnConferenceCreatedPushUp);
    handles(&ActivityManager::handleOMConferenceDestroyedPushUp);
    handles(&ActivityManager::handleOMInvitationReceivedPushUp);
    handles(&ActivityManager::handleOMUserInvitedPushUp);
    handles(&ActivityManager::handleOMOwnUserInvitedPushUp);
    handles(&ActivityManager::handleOMUserSwitchedPushUp);
    handles(&ActivityManager::handleOMOwnConferenceJoinedPushUp);
    handles(&ActivityManager::handleOMOwnConferenceDeclinedPushUp);
    handles(&ActivityManager::handleOMScheduledConferenceActivityAddedPushUp);
    handles(&ActivityManager::handleOMScheduledConferenceActivityDeletedPushUp);
    handles(&ActivityManager::handleOMScheduledConferenceActivityUpdatedPushUp);
}

std::vector<std::string> ActivityManager::followedEventTypes() const {
    // Extends the base's list rather than replacing it, so the events the base follows still
    // arrive; eventBus() passes them on to the base in turn.
    std::vector<std::string> types = BaseManager::followedEventTypes();
    types.emplace_back(ConnectionClosedMonitorEvent::classEventType());
    return types;
}

void ActivityManager::eventBus(KTEventBus& bus, const std::shared_ptr<const KTEvent>& event) {
    BaseManager::eventBus(bus, event);
    // This test and followedEventTypes() rely on the same event type, so a further event needs a
    // change in both.
    if (event->eventType() == ConnectionClosedMonitorEvent::classEventType()) {
        conferenceActivityRepository->flush();
    }
}

void ActivityManager::doAddConferenceActivity(const std::shared_ptr<KTIdentifying>& activity) {
    if (activity) {
        conferenceActivityRepository->addObject(activity);
    }
}

void ActivityManager::doUpdateConferenceActivityStatus(const KTGUID& conferenceId,
                                                       std::int32_t status) {
    // Only an active activity is changed; when none is stored under the id, the status is dropped.
    // The begin and commit calls bracket the change as one update.
    if (auto activity = conferenceActivityRepository->activeActivityWithId(conferenceId.string())) {
        activity->beginUpdate();
        activity->setStatus(status);
        activity->commitUpdate();
    }
}

std::int64_t ActivityManager::localCountDown(const OMInvitation& invitation) const {
    // On the local clock, as every other path gives it to the participants.
    if (!invitation.has_countdown_timestamp() || !serverClock) {
        // 0 stands for no countdown, given when the push carries none or when there is no server
        // clock to convert it with.
        return 0;
    }
    return serverClock->add(static_cast<double>(invitation.countdown_timestamp()));
}

// Shared by the two pushes about invited users. It calls raiseUserInvited once per invitation, in
// the push's order, so two invitations give two calls; without an active activity under the id the
// whole list is dropped.
void ActivityManager::doAddConferenceActivityInvitedUsers(
    const KTGUID& conferenceId,
    const google::protobuf::RepeatedPtrField<OMInvitation>& invitations) {
    auto activity = conferenceActivityRepository->activeActivityWithId(conferenceId.string());
    if (!activity) {
        return;
    }
    for (const auto& invitation : invitations) {
        activity->raiseUserInvited(ShortProfile::shortProfileFromProtocolShortProfile(
                                       invitation.user(), shortProfileFactory()),
                                   localCountDown(invitation));
    }
}

void ActivityManager::handleOMOwnConferenceCreatedPushUp(const OMOwnConferenceCreatedPushUp& push) {
    auto activity = ActiveConferenceActivity::fromProtocol(push, activeActivityFactory());
    // The date is the local time at which the push is handled, not one read from the push.
    activity->setDate(std::chrono::system_clock::now());
    doAddConferenceActivity(activity);
}

void ActivityManager::handleOMConferenceDestroyedPushUp(const OMConferenceDestroyedPushUp& push) {
    OptionalGuid id = guidFromWire(push.conferenceId());
    if (!id) {
        return;
    }
    // Delegates hear of the end even when no active activity is stored, because the lookup and its
    // early return come afterwards.
    notifyDelegates(
        [&](ActivityManagerDelegate& delegate) { delegate.activeActivityDidEnded(*id); });
    auto active = conferenceActivityRepository->activeActivityWithId(id->string());
    if (!active) {
        return;
    }
    // The order matters. The active object reports its end while it is still stored, the ended
    // activity is then built from it and takes its final status from the push, and the old one is
    // removed before the new one goes in, so the repository never holds both.
    active->raiseStatusChanged(ActiveConferenceStatus::kEnded);
    auto ended = active->endedActivityfromCurrentActiveConferenceActivity(endedActivityFactory());
    ended->setStatus(EndedConferenceActivity::fromProtocolStatus(push.status()));
    conferenceActivityRepository->deleteObject(active);
    conferenceActivityRepository->addObject(ended);
}

void ActivityManager::handleOMInvitationReceivedPushUp(const OMInvitationReceivedPushUp& push) {
    auto activity = ActiveConferenceActivity::activeConferenceActivtyFromInvitationProtocol(
        push, activeActivityFactory());
    activity->setDate(std::chrono::system_clock::now());
    auto invitation = Invitation::invitationWithProtocol(push, invitationFactory());
    auto conference = Conference::conferenceFromInvitation(*invitation, conferenceFactory());
    // Each invited user becomes a pending user of the conference with a countdown of their own;
    // empty entries are skipped.
    for (const auto& invited : invitation->users()) {
        if (invited) {
            conference->addPendingUser(invited->user, invited->countDownTimestamp, true);
        }
    }
    // The conference is stored with its pending users before the activity is added, so code that
    // reacts to the new activity can already find the conference.
    conferenceRepository->addObject(conference);
    doAddConferenceActivity(activity);
}

void ActivityManager::handleOMUserInvitedPushUp(const OMUserInvitedPushUp& push) {
    if (OptionalGuid id = guidFromWire(push.conferenceId())) {
        doAddConferenceActivityInvitedUsers(*id, push.invitations());
    }
}

void ActivityManager::handleOMOwnUserInvitedPushUp(const OMOwnUserInvitedPushUp& push) {
    if (OptionalGuid id = guidFromWire(push.conferenceId())) {
        doAddConferenceActivityInvitedUsers(*id, push.invitations());
    }
}

void ActivityManager::handleOMUserSwitchedPushUp(const OMUserSwitchedPushUp& push) {
    OptionalGuid id = guidFromWire(push.conferenceId());
    OptionalGuid user = guidFromWire(push.userId());
    // Without a session holder or a logged-in user `self` is empty and the push is ignored, as is
    // a push about another participant.
    const OptionalGuid self = sessionHolder ? sessionHolder->userId() : std::nullopt;
    if (!id || !user || !self || *user != *self) {
        return;
    }
    // On the air here, the own-switch push and the leave say where the user went.
    auto activity = conferenceActivityRepository->activeActivityWithId(id->string());
    // An activity at kOnAirElsewhere goes back to kLive, while one at kOnAirHere keeps its status.
    if (activity && activity->status() != ActiveConferenceStatus::kOnAirHere) {
        doUpdateConferenceActivityStatus(*id, ActiveConferenceStatus::kLive);
    }
}

void ActivityManager::handleOMOwnConferenceJoinedPushUp(const OMOwnConferenceJoinedPushUp& push) {
    OptionalGuid id = guidFromWire(push.conferenceId());
    if (!id) {
        return;
    }
    notifyDelegates(
        [&](ActivityManagerDelegate& delegate) { delegate.activeActivityDidOwnJoined(*id); });
    // Sets the status without looking at the present one, unlike the switch push, which leaves
    // kOnAirHere alone.
    doUpdateConferenceActivityStatus(*id, ActiveConferenceStatus::kOnAirElsewhere);
}

void ActivityManager::handleOMOwnConferenceDeclinedPushUp(
    const OMOwnConferenceDeclinedPushUp& push) {
    OptionalGuid id = guidFromWire(push.conferenceId());
    if (!id) {
        return;
    }
    notifyDelegates(
        [&](ActivityManagerDelegate& delegate) { delegate.activeActivityDidOwnDeclined(*id); });
    // Declining keeps the activity and marks it live; it is not removed here.
    doUpdateConferenceActivityStatus(*id, ActiveConferenceStatus::kLive);
}

void ActivityManager::handleOMScheduledConferenceActivityAddedPushUp(
    const OMScheduledConferenceActivityAddedPushUp& push) {
    KTCacheConnector::Objects added;
    for (const auto& scheduled : push.scheduled_conferences_added()) {
        added.push_back(ScheduledConferenceActivity::scheduledConferencefromProtocol(
            scheduled, scheduledActivityFactory()));
    }
    // Collected first and added in one call, so the repository gets the whole push at once.
    conferenceActivityRepository->addObjects(added);
}

void ActivityManager::handleOMScheduledConferenceActivityUpdatedPushUp(
    const OMScheduledConferenceActivityUpdatedPushUp& push) {
    for (const auto& scheduled : push.scheduled_conferences_updated()) {
        auto activity = ScheduledConferenceActivity::scheduledConferencefromProtocol(
            scheduled, scheduledActivityFactory());
        auto cached = conferenceActivityRepository->objectWithId(activity->identifier());
        if (!cached) {
            continue;  // an update of a meet the user does not hold
        }
        // The cached activity is replaced, not edited, and goes first because the new one has the
        // same identifier. Code still holding the old object does not see the update.
        conferenceActivityRepository->deleteObject(cached);
        conferenceActivityRepository->addObject(activity);
    }
}

void ActivityManager::handleOMScheduledConferenceActivityDeletedPushUp(
    const OMScheduledConferenceActivityDeletedPushUp& push) {
    for (const auto& meetId : push.meet_deleted_ids()) {
        // With ids A and B in the push and only B held, A finds nothing and is skipped, then B is
        // removed.
        if (auto cached = conferenceActivityRepository->objectWithId(meetId)) {
            conferenceActivityRepository->deleteObject(cached);
        }
    }
}
