#pragma once

#include "Media/sdp/SdpCandidate.h"
#include "Media/sdp/SdpDescription.h"
#include "Media/sdp/SdpMessage.h"
#include "core/connection/requests/RequestExecutor.h"
#include "core/connection/sessions/UserSessionHolder.h"
#include "core/model/AudioSession.h"
#include "core/model/ConferenceInfo.h"
#include "core/model/ConferenceMediaFactory.h"
#include "core/model/ConferenceUser.h"
#include "core/model/ShortProfile.h"
#include "core/repositories/ContactRepository.h"
#include "core/repositories/ProfileRepository.h"
#include "core/services/AudioService.h"
#include "platform/di/Container.h"
#include "platform/di/Injections.h"
#include "responses/Response.pb.h"
#include "toolkit/KTAsyncRequestDelegate.h"
#include "toolkit/KTBusinessObject.h"
#include "toolkit/KTGUID.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class ActiveConferenceActivity;
class Invitation;

// The participants of a conference, by the text of their user ids.
using ConferenceUsers = std::map<std::string, std::shared_ptr<ConferenceUser>>;
using ConferenceInfoHandle = std::shared_ptr<ConferenceInfo>;

// The client's picture of one conference that the user takes part in, is invited
// to or sees running: its participants and their states, where its manager server
// runs, and the audio session through which its media starts, is offered and
// answered and stops. Keyed by the text of its id.
//
// Besides its property changes it raises seven named reports, on the main queue
// after the raising call has returned: "users", "users_Join", "user_left",
// "userStateUpdated", "deviceType", "switch" and "networkError" (the names below).
//
// The local user is never one of its participants: the operations that add one,
// change its status or device type, or make its offers and answers do nothing for
// the local user's id. The local user's own participant is apart
// (buildOwnConferenceUser).
//
// Threads: the participants and the description change on the main thread, where
// the screens read them. An operation that changes them, called on another thread
// (a handler on its executor's queue), posts the change to the main queue and
// returns; called on the main thread it changes them at once. The id, the token
// and the manager's host and port, which handlers read on their threads, are set
// before the conference is shared (by its factory or its maker). The media calls
// go to the audio session, which guards itself, on the caller's thread.
#define CONFERENCE_PROPERTIES(X)                            \
    X(OptionalGuid, confId, ConfId)                         \
    X(ConferenceUsers, users, Users)                        \
    X(std::string, securityToken, SecurityToken)            \
    X(std::string, managerHost, ManagerHost)                \
    X(std::int64_t, managerPort, ManagerPort)               \
    X(ConferenceInfoHandle, conferenceInfo, ConferenceInfo) \
    X(double, vuMeter, VuMeter)                             \
    X(std::int64_t, mediaId, MediaId)                       \
    X(std::int64_t, confMediaId, ConfMediaId)               \
    X(std::int64_t, port, Port)

class Conference : public KTBusinessObject, public KTAsyncRequestDelegate {
    KT_BUSINESS_OBJECT(Conference, KTBusinessObject, CONFERENCE_PROPERTIES)

  public:
    // The names of the seven named reports.
    static constexpr const char* kUsersReport = "users";
    static constexpr const char* kUsersJoinReport = "users_Join";
    static constexpr const char* kUserLeftReport = "user_left";
    static constexpr const char* kUserStateUpdatedReport = "userStateUpdated";
    static constexpr const char* kDeviceTypeReport = "deviceType";
    static constexpr const char* kSwitchReport = "switch";
    static constexpr const char* kNetworkErrorReport = "networkError";
    // The protocol's device type of the local user's own participant.
    static constexpr std::int64_t kOwnDeviceType = 4;
    // Keeps the participant's device type in addConferenceUser.
    static constexpr std::int64_t kKeepDeviceType = -1;

    static constexpr platform::di::Scope kContainerScope = platform::di::Scope::PerLookup;
    static void declareInjections(platform::di::Injections<Conference>& in) {
        in.property("executor", &Conference::executor);
        in.property("sessionHolder", &Conference::sessionHolder);
        in.property("audioService", &Conference::audioService);
        in.property("contactRepository", &Conference::contactRepository);
        in.property("profileRepository", &Conference::profileRepository);
        in.property("mediaFactory", &Conference::mediaFactory);
        in.factory("conferenceInfoFactory", &Conference::conferenceInfoFactory);
    }

    // A conference without media until the container gives it its media factory.
    Conference();
    ~Conference() override;
    // Makes the audio session over the core's media factory.
    void awakeFromContainer();

    // The factories fill `conference`, a new object from the container, before it
    // is shared.
    // The invitation's id, token, manager and description (the same object); no
    // participants: the caller adds the invitation's people.
    static std::shared_ptr<Conference> conferenceFromInvitation(
        const Invitation& invitation, std::shared_ptr<Conference> conference);
    // The activity's id, token, manager and description, and its invited people as
    // participants that keep status 0, with no countdown (a later one of the same
    // id replaces an earlier one).
    static std::shared_ptr<Conference> conferenceFromActiveConferenceActivity(
        const ActiveConferenceActivity& activity, std::shared_ptr<Conference> conference);
    // The response's id, token, manager and description; its invitations are the
    // creating handler's to add.
    static std::shared_ptr<Conference> conferenceFromCreatedConferenceProtocol(
        const OMConferenceCreatedResponse& message, std::shared_ptr<Conference> conference);

    // The text of confId, fixed at the first call.
    KTIdentifierValue identifier() override;

    std::vector<std::string> excludedKeyPathForUpdate() const override;

    // The participant of that user id; none when absent. Main thread.
    std::shared_ptr<ConferenceUser> userWithId(const KTGUID& userId) const;

    // Participants. Each does nothing for the local user.
    // Whether `userId` is the logged-in user's id.
    bool isCurrentUser(const KTGUID& userId) const;
    // Adds an invited person, unless present: ringing until 30 s after `countDown`
    // (local milliseconds), or no response at once when that has passed or the time
    // is 0 or less. Always reports "users"; `notify` is not read.
    void addPendingUser(const std::shared_ptr<ShortProfile>& profile, std::int64_t countDown,
                        bool notify = true);
    // Puts a participant on the air (made when absent), reports "users_Join", then
    // has the audio session add its source, where the window last placed it.
    void addConferenceUser(const KTGUID& userId, std::int64_t ssrc, std::int64_t deviceType,
                           std::int32_t quality);
    // A status from the server: 4 also removes the source and reports "user_left";
    // every status reports "userStateUpdated".
    void updateConferenceUserWithStatus(const KTGUID& userId, std::int32_t status);
    void updateConferenceUserWithDeviceType(const KTGUID& userId, std::int64_t deviceType);
    // The participant took the conference on another device: its source goes, its
    // entry and status stay.
    void switchUser(const KTGUID& userId);
    void updateQuality(std::int32_t quality, const KTGUID& forUser);
    // Stores a new participant with that status, unreported, when absent.
    void addPendingUserId(const KTGUID& userId, std::int32_t status);

    // A contact's participant with the contact's profile (loaded when it has none
    // yet), else an UnknownConferenceUser with only the id.
    std::shared_ptr<ConferenceUser> buildUserWithId(const KTGUID& userId);
    // A ConferenceUser for a contact, else an UnknownConferenceUser; both with the
    // profile and its user id.
    std::shared_ptr<ConferenceUser> buildUser(const std::shared_ptr<ShortProfile>& profile);
    // The local user's participant, made anew and kept: the own profile (or, while
    // it loads, the participant hears the load's result), device type 4, the send
    // quality kept so far. Not one of `users`.
    std::shared_ptr<ConferenceUser> buildOwnConferenceUser();
    std::shared_ptr<ConferenceUser> ownConferenceUser() const;

    // The load of a contact's profile that buildUserWithId started: its
    // participant gets the profile. A failure changes nothing.
    void requestWithIdDidSucceedWithResult(const KTRequestIdentifier& identifier,
                                           const std::any& result) override;
    void requestWithIdDidFailWithError(const KTRequestIdentifier& identifier,
                                       const platform::Error& error) override;

    // Media, through the audio session.
    void initCoreMediaWithUserId(const KTGUID& userId);
    // The master connection's offer to the conference server.
    std::optional<SdpMessage> createOfferForServerWithUserId(const std::string& userId);
    // The server's answer to the master offer, under the local user's id.
    void setServerAnswer(const SdpDescription& answer, const std::vector<SdpCandidate>& candidates);
    // None for the local user.
    std::optional<SdpMessage> createOfferForParticipant(const KTGUID& userId);
    // Answers a participant's offer, then puts it on the air with that device type
    // and quality, whatever the answer. None for the local user.
    std::optional<SdpMessage> createAnswerForParticipant(
        const KTGUID& userId, const SdpDescription& offer,
        const std::vector<SdpCandidate>& candidates, std::int64_t deviceType, std::int32_t quality);
    // Applies a participant's answer, then puts it on the air keeping its device type.
    void setAnswerForParticipant(const SdpDescription& answer, const KTGUID& userId,
                                 const std::vector<SdpCandidate>& candidates, std::int32_t quality);
    // The local send quality (the protocol's indicator, 0 to 5).
    void changeSendQuality(std::int32_t quality);
    static std::int32_t networkQualityWithProtocolQuality(std::int32_t quality) { return quality; }
    // The own participant's send quality, or kept until it is built.
    void updateOwnQuality(std::int32_t quality);
    void stopMediaSession();
    // The local microphone.
    void mute();
    void unMute();
    void refreshVuMeters();
    bool needSwitchToPstn();
    void inputIsAvailableChanged(bool available);

    // Requests of the conference, to its executor.
    void inviteUsers(const std::vector<std::string>& guests,
                     const std::weak_ptr<KTAsyncRequestDelegate>& delegate);
    virtual void leave(const std::weak_ptr<KTAsyncRequestDelegate>& delegate);
    // The local user took the conference on another device.
    void raiseSwitch();
    // The conference's media connection failed.
    void raiseNetworkError();

    const std::shared_ptr<AudioSession>& audioSession() const { return audioSession_; }

    // The id alone, never the token.
    std::string description() override;

    std::shared_ptr<RequestExecutor> executor;
    std::shared_ptr<UserSessionHolder> sessionHolder;
    std::shared_ptr<AudioService> audioService;
    std::shared_ptr<ContactRepository> contactRepository;
    std::shared_ptr<ProfileRepository> profileRepository;
    std::shared_ptr<ConferenceMediaFactory> mediaFactory;
    platform::di::Factory<ConferenceInfo> conferenceInfoFactory;

  protected:
    // Runs `change` on the main thread: now when called there, else posted, with
    // the conference kept alive until it has run.
    void changeOnMainThread(std::function<void(Conference&)> change);
    // Stores `user` under its id, replacing an entry of the same id.
    void storeUser(const std::shared_ptr<ConferenceUser>& user);
    // The local user's id text: the one the media started with, else the logged-in
    // user's.
    std::string localUserIdText() const;
    std::shared_ptr<Conference> self();

  private:
    void putOnTheAir(const KTGUID& userId, std::int64_t ssrc, std::int64_t deviceType,
                     std::int32_t quality);

    std::shared_ptr<AudioSession> audioSession_;
    std::once_flag identifierOnce_;

    // Main thread.
    std::shared_ptr<ConferenceUser> ownConferenceUser_;
    std::int32_t ownCodecQuality_ = 1;
};
