#pragma once

#include "core/connection/requests/TimerServicing.h"
#include "core/connection/sessions/UserSessionHolder.h"
#include "core/managers/ActivityManagerDelegate.h"
#include "core/managers/BaseManager.h"
#include "core/model/ActiveConferenceActivity.h"
#include "core/model/Conference.h"
#include "core/model/EndedConferenceActivity.h"
#include "core/model/Invitation.h"
#include "core/model/ScheduledConferenceActivity.h"
#include "core/model/ShortProfile.h"
#include "core/repositories/ConferenceActivityRepository.h"
#include "core/repositories/ConferenceRepository.h"
#include "platform/di/Container.h"
#include "platform/di/Injections.h"
#include "pushes/PushUp.om.h"
#include "toolkit/KTGUID.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Keeps the conference-activity repository current from the server's conference
// pushes: conferences created, destroyed (their activity ends), invitations (with
// their conference), invited users, the user's own joins and declines elsewhere,
// and the scheduled conferences added, updated and deleted. Empties the repository
// when the main connection closes.
class ActivityManager final : public ManagerWithDelegates<ActivityManagerDelegate> {
  public:
    static void declareInjections(platform::di::Injections<ActivityManager>& in) {
        in.inherit<BaseManager>();
        in.property("conferenceActivityRepository", &ActivityManager::conferenceActivityRepository);
        in.property("conferenceRepository", &ActivityManager::conferenceRepository);
        in.property("serverClock", &ActivityManager::serverClock);
        in.property("sessionHolder", &ActivityManager::sessionHolder);
        in.factory("activeActivityFactory", &ActivityManager::activeActivityFactory);
        in.factory("endedActivityFactory", &ActivityManager::endedActivityFactory);
        in.factory("scheduledActivityFactory", &ActivityManager::scheduledActivityFactory);
        in.factory("invitationFactory", &ActivityManager::invitationFactory);
        in.factory("conferenceFactory", &ActivityManager::conferenceFactory);
        in.factory("shortProfileFactory", &ActivityManager::shortProfileFactory);
    }

    std::vector<std::string> followedEventTypes() const override;
    void eventBus(KTEventBus& bus, const std::shared_ptr<const KTEvent>& event) override;

    void handleOMOwnConferenceCreatedPushUp(const OMOwnConferenceCreatedPushUp& push);
    void handleOMConferenceDestroyedPushUp(const OMConferenceDestroyedPushUp& push);
    void handleOMInvitationReceivedPushUp(const OMInvitationReceivedPushUp& push);
    void handleOMUserInvitedPushUp(const OMUserInvitedPushUp& push);
    void handleOMOwnUserInvitedPushUp(const OMOwnUserInvitedPushUp& push);
    // Only for the local user, and not while on the air here: another participant's
    // change of device says nothing about where the user is.
    void handleOMUserSwitchedPushUp(const OMUserSwitchedPushUp& push);
    void handleOMOwnConferenceJoinedPushUp(const OMOwnConferenceJoinedPushUp& push);
    void handleOMOwnConferenceDeclinedPushUp(const OMOwnConferenceDeclinedPushUp& push);
    void handleOMScheduledConferenceActivityAddedPushUp(
        const OMScheduledConferenceActivityAddedPushUp& push);
    void handleOMScheduledConferenceActivityDeletedPushUp(
        const OMScheduledConferenceActivityDeletedPushUp& push);
    void handleOMScheduledConferenceActivityUpdatedPushUp(
        const OMScheduledConferenceActivityUpdatedPushUp& push);

    // Adds the activity unless it is none.
    void doAddConferenceActivity(const std::shared_ptr<KTIdentifying>& activity);
    void doUpdateConferenceActivityStatus(const KTGUID& conferenceId, std::int32_t status);
    // Each invited user joins the activity with the invitation's countdown moved onto
    // the local clock (0 without one).
    void doAddConferenceActivityInvitedUsers(
        const KTGUID& conferenceId,
        const google::protobuf::RepeatedPtrField<OMInvitation>& invitations);

    std::shared_ptr<ConferenceActivityRepository> conferenceActivityRepository;
    std::shared_ptr<ConferenceRepository> conferenceRepository;
    std::shared_ptr<TimerServicing> serverClock;
    std::shared_ptr<UserSessionHolder> sessionHolder;
    platform::di::Factory<ActiveConferenceActivity> activeActivityFactory;
    platform::di::Factory<EndedConferenceActivity> endedActivityFactory;
    platform::di::Factory<ScheduledConferenceActivity> scheduledActivityFactory;
    platform::di::Factory<Invitation> invitationFactory;
    platform::di::Factory<Conference> conferenceFactory;
    platform::di::Factory<ShortProfile> shortProfileFactory;

  protected:
    void declarePushHandlers() override;

  private:
    std::int64_t localCountDown(const OMInvitation& invitation) const;
};
