/*
 * Builds running-conference activities from pushes, stored activities or a conference the user
 * made, and turns them into join requests or ended activities. The factories fill an object the
 * caller hands in and return that same object; those reading a protocol message share
 * applyConnection for the id, token, manager and description. The raise methods report to a weakly
 * held delegate, and only raiseUserInvited also changes the activity. The conference id has to be
 * set before identifier is first asked for.
 */
#include "core/model/ActiveConferenceActivity.h"

#include "core/model/Conference.h"
#include "core/model/EndedConferenceActivity.h"
#include "core/requests/ConferenceRequests.h"
#include "platform/log/Log.h"

// The function-local static is built once, at the first call, and building it first calls the
// parent's classInfo, so the parent's record exists before its address is taken.
const KTClassInfo& ActiveConferenceActivity::classInfo() {
    static const KTClassInfo info(
        "ActiveConferenceActivity", &BaseConferenceActivity::classInfo(),
        {"status", "conferenceId", "securityToken", "managerHost", "managerPort", "delegate"});
    return info;
}

std::shared_ptr<ActiveConferenceActivity> ActiveConferenceActivity::activeConferencefromProtocol(
    const OMActiveConferenceActivity& message, std::shared_ptr<ActiveConferenceActivity> activity) {
    activity->setDate(dateFromProtocolMilliseconds(message.invitationTimestamp()));
    activity->applyConnection(message);
    // The people are appended to those the activity already has, so filling one activity twice
    // would list them twice. That is why the factories expect a new object.
    activity->addInvitedPeople(message.invitationList());
    return activity;
}

std::shared_ptr<ActiveConferenceActivity> ActiveConferenceActivity::fromProtocol(
    const OMOwnConferenceCreatedPushUp& push, std::shared_ptr<ActiveConferenceActivity> activity) {
    activity->applyConnection(push);
    return activity;
}

std::shared_ptr<ActiveConferenceActivity>
ActiveConferenceActivity::activeConferenceActivtyFromInvitationProtocol(
    const OMInvitationReceivedPushUp& push, std::shared_ptr<ActiveConferenceActivity> activity) {
    activity->applyConnection(push);
    activity->addInvitedPeople(push.invitationsList());
    return activity;
}

std::shared_ptr<ActiveConferenceActivity> ActiveConferenceActivity::activeConferenceFromConference(
    const Conference& conference, std::shared_ptr<ActiveConferenceActivity> activity) {
    // This path fills users alone and leaves contacts untouched, unlike the two factories that go
    // through addInvitedPeople.
    ContactInvitations users;
    for (const auto& [id, user] : conference.users()) {
        users.push_back(ContactInvitation::fromConferenceUser(*user));
    }
    activity->setUsers(std::move(users));
    activity->setConferenceId(conference.confId());
    activity->setSecurityToken(conference.securityToken());
    activity->setManagerHost(conference.managerHost());
    activity->setManagerPort(conference.managerPort());
    activity->setConferenceInfo(conference.conferenceInfo());
    activity->setDate(std::chrono::system_clock::now());
    return activity;
}

KTIdentifierValue ActiveConferenceActivity::identifier() {
    // The first call uses up the once flag even when there is no conference id yet, so an id set
    // later no longer reaches the identifier.
    std::call_once(identifierOnce_, [this] {
        if (conferenceId_) {
            setIdentifier(conferenceId_->string());
        }
    });
    // Calls KTBusinessObject directly, passing over the BaseConferenceActivity version, which
    // would answer with the description's identifier.
    return KTBusinessObject::identifier();
}

std::vector<std::string> ActiveConferenceActivity::excludedKeyPathForUpdate() const {
    std::vector<std::string> excluded = BaseConferenceActivity::excludedKeyPathForUpdate();
    excluded.push_back("delegate");
    return excluded;
}

std::shared_ptr<EndedConferenceActivity>
ActiveConferenceActivity::endedActivityfromCurrentActiveConferenceActivity(
    std::shared_ptr<EndedConferenceActivity> ended) const {
    ended->setDate(date());
    // Contacts come from users() because raiseUserInvited and activeConferenceFromConference add
    // people there only; this object's own contacts() may be shorter.
    ShortProfiles contacts;
    for (const auto& invited : users()) {
        contacts.push_back(invited->user);
    }
    ended->setContacts(std::move(contacts));
    // The invitations with their countdown times are not carried over; the people live on as
    // contacts.
    ended->setUsers({});
    ended->setConferenceInfo(conferenceInfo());
    return ended;
}

void ActiveConferenceActivity::raiseStatusChanged(std::int32_t status) {
    // delegate() locks the weak reference, so the listener stays alive for the length of the call,
    // and nothing happens once it is gone.
    if (auto listener = delegate()) {
        listener->statusUpdated(status);
    }
}

void ActiveConferenceActivity::raiseUserInvited(const std::shared_ptr<ShortProfile>& profile,
                                                std::int64_t countDown) {
    auto invited = newContactInvitation();
    invited->user = profile;
    invited->countDownTimestamp = countDown;
    // The list is copied, extended and set as a whole, so the change passes through setProperty.
    // It is in place before the delegate hears of the person.
    ContactInvitations users = this->users();
    users.push_back(std::move(invited));
    setUsers(std::move(users));
    if (auto listener = delegate()) {
        listener->newInvitedUser(profile);
    }
}

void ActiveConferenceActivity::switchInto(const std::weak_ptr<KTAsyncRequestDelegate>& delegate) {
    if (status_ == ActiveConferenceStatus::kEnded) {
        platform::log::writef(platform::log::Level::Info, "ACTIVITY",
                              "Activity with status %i not reachable", status_);
        return;
    }
    auto request = std::make_shared<SwitchToConferenceRequest>();
    // shared_from_this needs the activity to be owned by a shared_ptr already. The request then
    // holds a strong reference, which keeps the activity alive as long as the request has it.
    request->conferenceActivity =
        std::static_pointer_cast<ActiveConferenceActivity>(shared_from_this());
    executor->dispatchBaseAsync(request, delegate);
}

std::string ActiveConferenceActivity::description() {
    return "ActiveConferenceActivity " +
           KTGUID::stringWithCFUUIDRef(conferenceId_).value_or("(none)") + " status " +
           std::to_string(status_);
}
