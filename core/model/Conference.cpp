#include "core/model/Conference.h"

#include "core/model/ActiveConferenceActivity.h"
#include "core/model/Contact.h"
#include "core/model/Invitation.h"
#include "core/model/UnknownConferenceUser.h"
#include "core/repositories/ContactRepository.h"
#include "core/repositories/ProfileRepository.h"
#include "core/requests/ConferenceRequests.h"
#include "core/requests/ProfileResults.h"
#include "core/services/AudioService.h"
#include "platform/log/Log.h"
#include "platform/runloop/MainQueue.h"

#include <utility>

namespace {

AudioSession::MediaMaker mediaMakerOf(std::shared_ptr<ConferenceMediaFactory> factory) {
    if (!factory) {
        return {};
    }
    return [factory = std::move(factory)](const std::string& localUserId,
                                          const std::shared_ptr<AudioSettings>& settings) {
        return factory->makeMedia(localUserId, settings);
    };
}

}  // namespace

Conference::Conference()
    : audioSession_(std::make_shared<AudioSession>(AudioSession::MediaMaker{})) {}

Conference::~Conference() = default;

void Conference::awakeFromContainer() {
    audioSession_ = std::make_shared<AudioSession>(mediaMakerOf(mediaFactory));
}

std::shared_ptr<Conference> Conference::conferenceFromInvitation(
    const Invitation& invitation, std::shared_ptr<Conference> conference) {
    conference->setConfId(invitation.conferenceId());
    conference->setSecurityToken(invitation.securityToken());
    conference->setManagerHost(invitation.managerHost());
    conference->setManagerPort(invitation.managerPort());
    conference->setConferenceInfo(invitation.conferenceInfo());
    return conference;
}

std::shared_ptr<Conference> Conference::conferenceFromActiveConferenceActivity(
    const ActiveConferenceActivity& activity, std::shared_ptr<Conference> conference) {
    conference->setConfId(activity.conferenceId());
    ConferenceUsers users;
    for (const auto& invited : activity.users()) {
        if (!invited || !invited->user) {
            continue;
        }
        auto user = conference->buildUser(invited->user);
        users[user->userIdString()] = user;
    }
    conference->setUsers(std::move(users));
    conference->setSecurityToken(activity.securityToken());
    conference->setManagerHost(activity.managerHost());
    conference->setManagerPort(activity.managerPort());
    conference->setConferenceInfo(activity.conferenceInfo());
    return conference;
}

std::shared_ptr<Conference> Conference::conferenceFromCreatedConferenceProtocol(
    const OMConferenceCreatedResponse& message, std::shared_ptr<Conference> conference) {
    conference->setConfId(guidFromWire(message.conferenceId()));
    conference->setSecurityToken(message.securityToken());
    conference->setManagerHost(message.conferenceManagerHost());
    conference->setManagerPort(message.conferenceManagerPort());
    auto info = conference->conferenceInfoFactory ? conference->conferenceInfoFactory()
                                                  : std::make_shared<ConferenceInfo>();
    conference->setConferenceInfo(
        ConferenceInfo::conferenceInfoFromProtocol(message.conferenceInfo(), info));
    return conference;
}

KTIdentifierValue Conference::identifier() {
    std::call_once(identifierOnce_, [this] {
        if (confId_) {
            setIdentifier(confId_->string());
        }
    });
    return KTBusinessObject::identifier();
}

std::vector<std::string> Conference::excludedKeyPathForUpdate() const {
    return {"executor",          "sessionHolder", "audioService", "audioSession",
            "securityToken",     "managerHost",   "managerPort",  "confId",
            "profileRepository", "port",          "confMediaId"};
}

std::shared_ptr<Conference> Conference::self() {
    return std::static_pointer_cast<Conference>(shared_from_this());
}

void Conference::changeOnMainThread(std::function<void(Conference&)> change) {
    std::shared_ptr<platform::MainQueue> queue = platform::MainQueue::installed();
    if (!queue || queue->isMainThread()) {
        change(*this);
        return;
    }
    queue->post([conference = self(), change = std::move(change)] { change(*conference); });
}

std::shared_ptr<ConferenceUser> Conference::userWithId(const KTGUID& userId) const {
    auto found = users_.find(userId.string());
    return found == users_.end() ? nullptr : found->second;
}

bool Conference::isCurrentUser(const KTGUID& userId) const {
    return sessionHolder && sessionHolder->userId() == userId;
}

void Conference::storeUser(const std::shared_ptr<ConferenceUser>& user) {
    users_[user->userIdString()] = user;
}

void Conference::addPendingUser(const std::shared_ptr<ShortProfile>& profile,
                                std::int64_t countDown, bool /*notify*/) {
    if (!profile || !profile->userId() || isCurrentUser(*profile->userId())) {
        return;
    }
    changeOnMainThread([profile, countDown](Conference& conference) {
        if (conference.users_.contains(profile->userId()->string())) {
            return;
        }
        auto user = conference.buildUser(profile);
        if (countDown <= 0) {
            user->setStatus(ConferenceUserStatus::kNoResponse);
        } else {
            user->setStatus(ConferenceUserStatus::kRinging);
            user->setCountDownTimestamp(countDown);
        }
        conference.storeUser(user);
        conference.notifyUpdateOnProperty(kUsersReport);
    });
}

void Conference::addConferenceUser(const KTGUID& userId, std::int64_t ssrc, std::int64_t deviceType,
                                   std::int32_t quality) {
    if (isCurrentUser(userId)) {
        return;
    }
    changeOnMainThread([userId, ssrc, deviceType, quality](Conference& conference) {
        conference.putOnTheAir(userId, ssrc, deviceType, quality);
    });
}

void Conference::putOnTheAir(const KTGUID& userId, std::int64_t ssrc, std::int64_t deviceType,
                             std::int32_t quality) {
    std::shared_ptr<ConferenceUser> user = userWithId(userId);
    if (user) {
        user->updateStatus(ConferenceUserStatus::kOnAir);
    } else {
        user = buildUserWithId(userId);
        user->setStatus(ConferenceUserStatus::kOnAir);
        storeUser(user);
    }
    if (deviceType != kKeepDeviceType) {
        user->setDeviceType(deviceType);
    }
    user->updateSendCodecQuality(quality);
    notifyUpdateOnProperty(kUsersJoinReport);
    audioSession_->addSource(user, ssrc);
}

void Conference::updateConferenceUserWithStatus(const KTGUID& userId, std::int32_t status) {
    if (isCurrentUser(userId)) {
        return;
    }
    changeOnMainThread([userId, status](Conference& conference) {
        std::shared_ptr<ConferenceUser> user = conference.userWithId(userId);
        if (!user) {
            return;
        }
        if (status == ConferenceUserStatus::kLeft) {
            conference.audioSession_->removeSource(user);
            conference.notifyUpdateOnProperty(kUserLeftReport);
        }
        conference.notifyUpdateOnProperty(kUserStateUpdatedReport);
        user->updateStatus(status);
    });
}

void Conference::updateConferenceUserWithDeviceType(const KTGUID& userId, std::int64_t deviceType) {
    if (isCurrentUser(userId)) {
        return;
    }
    changeOnMainThread([userId, deviceType](Conference& conference) {
        if (std::shared_ptr<ConferenceUser> user = conference.userWithId(userId)) {
            user->setDeviceType(deviceType);
            conference.notifyUpdateOnProperty(kDeviceTypeReport);
        }
    });
}

void Conference::switchUser(const KTGUID& userId) {
    changeOnMainThread([userId](Conference& conference) {
        if (std::shared_ptr<ConferenceUser> user = conference.userWithId(userId)) {
            conference.audioSession_->removeSource(user);
        }
    });
}

void Conference::updateQuality(std::int32_t quality, const KTGUID& forUser) {
    changeOnMainThread([quality, forUser](Conference& conference) {
        if (std::shared_ptr<ConferenceUser> user = conference.userWithId(forUser)) {
            user->updateSendCodecQuality(quality);
        }
    });
}

void Conference::addPendingUserId(const KTGUID& userId, std::int32_t status) {
    if (isCurrentUser(userId)) {
        return;
    }
    changeOnMainThread([userId, status](Conference& conference) {
        if (conference.userWithId(userId)) {
            return;
        }
        auto user = conference.buildUserWithId(userId);
        user->setStatus(status);
        conference.storeUser(user);
    });
}

std::shared_ptr<ConferenceUser> Conference::buildUserWithId(const KTGUID& userId) {
    std::shared_ptr<Contact> contact =
        contactRepository ? contactRepository->contactWithId(userId.string()) : nullptr;
    if (!contact) {
        auto stranger = std::make_shared<UnknownConferenceUser>();
        stranger->setUserId(userId);
        return stranger;
    }
    auto user = std::make_shared<ConferenceUser>();
    user->setUserId(userId);
    if (contact->profile()) {
        user->setProfile(contact->profile());
    } else {
        contact->loadProfile(std::static_pointer_cast<KTAsyncRequestDelegate>(self()));
    }
    return user;
}

std::shared_ptr<ConferenceUser> Conference::buildUser(
    const std::shared_ptr<ShortProfile>& profile) {
    const bool isContact = profile && profile->userId() && contactRepository &&
                           contactRepository->contactWithId(profile->userId()->string());
    std::shared_ptr<ConferenceUser> user =
        isContact ? std::make_shared<ConferenceUser>() : std::make_shared<UnknownConferenceUser>();
    user->setProfile(profile);
    if (profile && profile->userId()) {
        user->setUserId(*profile->userId());
    }
    return user;
}

std::shared_ptr<ConferenceUser> Conference::buildOwnConferenceUser() {
    auto own = std::make_shared<ConferenceUser>();
    const std::optional<KTGUID> localId = sessionHolder ? sessionHolder->userId() : std::nullopt;
    if (localId) {
        own->setUserId(*localId);
        if (profileRepository) {
            auto object = profileRepository->objectWithId(
                localId->string(), std::static_pointer_cast<KTAsyncRequestDelegate>(own));
            own->setProfile(std::dynamic_pointer_cast<ShortProfile>(object));
        }
    }
    own->setDeviceType(kOwnDeviceType);
    own->setSendCodecQuality(ownCodecQuality_);
    ownConferenceUser_ = own;
    return own;
}

std::shared_ptr<ConferenceUser> Conference::ownConferenceUser() const {
    return ownConferenceUser_;
}

void Conference::requestWithIdDidSucceedWithResult(const KTRequestIdentifier& /*identifier*/,
                                                   const std::any& result) {
    const auto* response = std::any_cast<std::shared_ptr<ResponseBase>>(&result);
    auto loaded = response ? std::dynamic_pointer_cast<ProfileLoadedResult>(*response) : nullptr;
    if (!loaded || !loaded->profile) {
        return;
    }
    const KTIdentifierValue loadedId = loaded->profile->identifier();
    for (const auto& [id, user] : users_) {
        if (user->identifier() == loadedId) {
            user->setProfile(loaded->profile);
        }
    }
}

void Conference::requestWithIdDidFailWithError(const KTRequestIdentifier& /*identifier*/,
                                               const platform::Error& /*error*/) {}

std::string Conference::localUserIdText() const {
    std::string started = audioSession_->localUserId();
    if (!started.empty()) {
        return started;
    }
    const std::optional<KTGUID> localId = sessionHolder ? sessionHolder->userId() : std::nullopt;
    return localId ? localId->string() : std::string();
}

void Conference::initCoreMediaWithUserId(const KTGUID& userId) {
    audioSession_->startWithUserId(userId.string(),
                                   audioService ? audioService->currentSettings() : nullptr);
}

std::optional<SdpMessage> Conference::createOfferForServerWithUserId(const std::string& userId) {
    return audioSession_->createOfferForUser(userId, true);
}

void Conference::setServerAnswer(const SdpDescription& answer,
                                 const std::vector<SdpCandidate>& candidates) {
    audioSession_->setAnswer(SdpMessage{answer, candidates}, localUserIdText());
}

std::optional<SdpMessage> Conference::createOfferForParticipant(const KTGUID& userId) {
    if (isCurrentUser(userId)) {
        return std::nullopt;
    }
    return audioSession_->createOfferForUser(userId.string(), false);
}

std::optional<SdpMessage> Conference::createAnswerForParticipant(
    const KTGUID& userId, const SdpDescription& offer, const std::vector<SdpCandidate>& candidates,
    std::int64_t deviceType, std::int32_t quality) {
    if (isCurrentUser(userId)) {
        return std::nullopt;
    }
    std::optional<SdpMessage> answer =
        audioSession_->createAnswerForUser(userId.string(), SdpMessage{offer, candidates});
    addConferenceUser(userId, offer.ssrc(), deviceType, quality);
    return answer;
}

void Conference::setAnswerForParticipant(const SdpDescription& answer, const KTGUID& userId,
                                         const std::vector<SdpCandidate>& candidates,
                                         std::int32_t quality) {
    if (isCurrentUser(userId)) {
        return;
    }
    audioSession_->setAnswer(SdpMessage{answer, candidates}, userId.string());
    addConferenceUser(userId, answer.ssrc(), kKeepDeviceType, quality);
}

void Conference::changeSendQuality(std::int32_t quality) {
    audioSession_->updateQuality(quality);
    updateOwnQuality(networkQualityWithProtocolQuality(quality));
}

void Conference::updateOwnQuality(std::int32_t quality) {
    changeOnMainThread([quality](Conference& conference) {
        if (conference.ownConferenceUser_) {
            conference.ownConferenceUser_->updateSendCodecQuality(quality);
        } else {
            conference.ownCodecQuality_ = quality;
        }
    });
}

void Conference::stopMediaSession() {
    audioSession_->stop();
}

void Conference::mute() {
    audioSession_->mute();
}

void Conference::unMute() {
    audioSession_->unmute();
}

void Conference::refreshVuMeters() {
    audioSession_->refreshVuMeters();
}

bool Conference::needSwitchToPstn() {
    return audioSession_->needSwitchToPstn();
}

void Conference::inputIsAvailableChanged(bool /*available*/) {
    platform::log::info("AUDIO", "AudioSession - inputIsAvailableChanged");
}

void Conference::inviteUsers(const std::vector<std::string>& guests,
                             const std::weak_ptr<KTAsyncRequestDelegate>& delegate) {
    auto request = std::make_shared<InviteUserRequest>();
    request->conference = self();
    request->guests = guests;
    executor->dispatchOneWayAsync(request, delegate);
}

void Conference::leave(const std::weak_ptr<KTAsyncRequestDelegate>& delegate) {
    auto request = std::make_shared<LeaveConferenceRequest>();
    request->conference = self();
    executor->dispatchOneWayAsync(request, delegate);
}

void Conference::raiseSwitch() {
    notifyUpdateOnProperty(kSwitchReport);
}

void Conference::raiseNetworkError() {
    notifyUpdateOnProperty(kNetworkErrorReport);
}

std::string Conference::description() {
    return "Conference " + describeIdentifier(identifier());
}
