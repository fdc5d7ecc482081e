/*
 * Fills a demonstration conference from the server's creation answer, keeps it under one fixed
 * key, and carries out its two actions: leaving, sent as a one-way request, and adding the demo
 * participant, handed to changeOnMainThread as a change.
 */
#include "core/model/DemoConference.h"

#include "core/requests/ConferenceRequests.h"

const KTClassInfo& DemoConference::classInfo() {
    static const KTClassInfo info("DemoConference", &Conference::classInfo(), {});
    return info;
}

std::shared_ptr<DemoConference> DemoConference::conferenceFromCreatedDemoConferenceProtocol(
    const OMDemoConferenceCreatedResponse& message, std::shared_ptr<DemoConference> conference) {
    conference->setConfId(guidFromWire(message.conferenceId()));
    conference->setManagerHost(message.conferenceManagerHost());
    conference->setManagerPort(message.conferenceManagerPort());
    return conference;
}

KTIdentifierValue DemoConference::identifier() {
    return KTIdentifierValue(demoConferenceIdentifier());
}

void DemoConference::leave(const std::weak_ptr<KTAsyncRequestDelegate>& delegate) {
    auto request = std::make_shared<LeaveDemoConferenceRequest>();
    request->conference = std::static_pointer_cast<DemoConference>(self());
    executor->dispatchOneWayAsync(request, delegate);
}

void DemoConference::addDemoUserProfile(const std::shared_ptr<ShortProfile>& profile) {
    // The null test has to come first because the other two dereference the profile. The current
    // user is refused too, so a call with one's own profile changes and reports nothing.
    if (!profile || !profile->userId() || isCurrentUser(*profile->userId())) {
        return;
    }
    // The lambda holds its own shared pointer, so the profile stays alive until the change has
    // run.
    changeOnMainThread([profile](Conference& base) {
        auto& conference = static_cast<DemoConference&>(base);
        auto user = conference.buildUser(profile);
        // Status and kind are set before storeUser, so the user is complete by the time the two
        // reports go out.
        user->setStatus(ConferenceUserStatus::kOnAir);
        user->setUserType(ConferenceUser::kDemoUser);
        conference.storeUser(user);
        conference.notifyUpdateOnProperty(kUsersReport);
        conference.notifyUpdateOnProperty(kUsersJoinReport);
    });
}

std::string DemoConference::description() {
    return "DemoConference " + demoConferenceIdentifier();
}
