/*
 * Runs the sound of one conference: the media made at the start, the table of participants in the
 * mixer and the set of muted user ids. addSource gives a participant an ActiveUserState, whose
 * calls come back here by user id; removeSource and stop put a pending state back. startStopLock_
 * keeps starts and stops apart and is taken before lock_, which guards the shared fields. Without
 * media, the calls that need it do nothing or return an empty, false or zero result.
 */
#include "core/model/AudioSession.h"

#include "core/model/ActiveUserState.h"
#include "core/model/ConferenceUser.h"
#include "core/model/PendingUserState.h"

AudioSession::AudioSession(MediaMaker makeMedia) : makeMedia_(std::move(makeMedia)) {}

AudioSession::~AudioSession() {
    // When the last shared_ptr goes, weak references have already expired, so participant states
    // can no longer call in while stop replaces them.
    stop();
}

PersonPosition AudioSession::defaultSourcePosition() {
    return PersonPosition{0.0, 0.0};
}

void AudioSession::startWithUserId(const std::string& userId,
                                   std::shared_ptr<AudioSettings> settings) {
    // Held for the whole start, so a stop or second start waits until the media is made. A second
    // start then returns with the first user id and settings unchanged.
    std::lock_guard startStop(startStopLock_);
    if (isStarted()) {
        return;
    }
    // Made outside the table's lock: setting up the media takes a while, and the
    // window's level meters must not wait for it.
    std::shared_ptr<ConferenceMedia> media = makeMedia_ ? makeMedia_(userId, settings) : nullptr;
    std::lock_guard lock(lock_);
    localUserId_ = userId;
    media_ = std::move(media);
    activeUsers_.clear();
    // Mutes last for one run: stop leaves the set alone and the next start empties it.
    mutedUsers_.clear();
    isStarted_ = true;
}

void AudioSession::stop() {
    std::lock_guard startStop(startStopLock_);
    std::shared_ptr<ConferenceMedia> media;
    std::string localUserId;
    {
        std::lock_guard lock(lock_);
        // A session can count as started without media, when there is no maker or it returned
        // null. Only the flag needs resetting then.
        if (!media_) {
            isStarted_ = false;
            return;
        }
        // Moving leaves media_ null, so calls that take lock_ after this find no media.
        media = std::move(media_);
        auto active = std::move(activeUsers_);
        // A moved-from table has no guaranteed contents, so it is emptied explicitly.
        activeUsers_.clear();
        for (auto& [userId, user] : active) {
            deactivate(*media, userId, *user);
        }
        localUserId = localUserId_;
        isStarted_ = false;
    }
    // Nobody reaches the media any more: the master connection and the media go
    // without holding up the window's calls.
    media->removePeer(localUserId);
    media->stop();
}

bool AudioSession::isStarted() const {
    std::lock_guard lock(lock_);
    return isStarted_;
}

std::string AudioSession::localUserId() const {
    std::lock_guard lock(lock_);
    return localUserId_;
}

// Hands out a shared reference so that callers can use the media without holding lock_. Their copy
// keeps the object alive even if stop lets go of it meanwhile.
std::shared_ptr<ConferenceMedia> AudioSession::currentMedia() const {
    std::lock_guard lock(lock_);
    return media_;
}

std::optional<SdpMessage> AudioSession::createOfferForUser(const std::string& peerId,
                                                           bool isMaster) {
    auto media = currentMedia();
    return media ? media->createOfferForPeer(peerId, isMaster) : std::nullopt;
}

void AudioSession::setAnswer(const SdpMessage& answer, const std::string& peerId) {
    if (auto media = currentMedia()) {
        media->addPeerFromAnswer(peerId, answer.description.ssrc(), answer.description,
                                 answer.candidates);
    }
}

std::optional<SdpMessage> AudioSession::createAnswerForUser(const std::string& peerId,
                                                            const SdpMessage& offer) {
    auto media = currentMedia();
    return media ? media->createAnswerForPeer(peerId, offer.description.ssrc(), offer.description,
                                              offer.candidates)
                 : std::nullopt;
}

void AudioSession::addSource(const std::shared_ptr<ConferenceUser>& user, std::int64_t ssrc) {
    if (!user) {
        return;
    }
    std::lock_guard lock(lock_);
    if (!media_) {
        return;
    }
    const std::string userId = user->userIdString();
    // A participant already in the mixer returns before the state swap, so a repeated add neither
    // replaces its state nor moves it.
    if (activeUsers_.contains(userId)) {
        return;
    }
    // The swap and the read of the last pending position are one step on the
    // participant, so a placement made meanwhile either lands in the position read
    // here or reaches the mixer after it, through the new state and this lock.
    std::shared_ptr<AudioUserState> pending =
        user->replaceAudioState(std::make_shared<ActiveUserState>(weak_from_this(), userId, ssrc));
    // A participant placed at angle 30, distance 2 while pending starts there; one never placed
    // starts at 0, 0.
    PersonPosition position = pending && pending->currentPosition() ? *pending->currentPosition()
                                                                    : defaultSourcePosition();
    // The muted set is kept apart from the table, so someone muted before being added, or removed
    // and added again, comes in at the muted gain from the start.
    if (mutedUsers_.contains(userId)) {
        media_->changePeerPosition(userId, position.angle, position.distance, kMutedGain);
    } else {
        media_->changePeerPosition(userId, position.angle, position.distance);
    }
    activeUsers_.emplace(userId, user);
}

void AudioSession::removeSource(const std::shared_ptr<ConferenceUser>& user) {
    if (!user) {
        return;
    }
    std::lock_guard lock(lock_);
    if (!media_) {
        return;
    }
    auto found = activeUsers_.find(user->userIdString());
    if (found == activeUsers_.end()) {
        return;
    }
    // Acts on the object stored in the table, which need not be the one passed in. It comes before
    // the erase because both arguments refer into the table entry.
    deactivate(*media_, found->first, *found->second);
    activeUsers_.erase(found);
}

// Callers hold lock_. The new pending state is not given the participant's last mixer position.
void AudioSession::deactivate(ConferenceMedia& media, const std::string& userId,
                              ConferenceUser& user) {
    media.removePeer(userId);
    user.replaceAudioState(std::make_shared<PendingUserState>());
}

void AudioSession::updatePositionOfUser(const std::string& userId, double angle, double distance) {
    std::lock_guard lock(lock_);
    if (media_ && activeUsers_.contains(userId)) {
        media_->changePeerPosition(userId, angle, distance);
    }
}

void AudioSession::updateGainForUser(const std::string& userId, float gain) {
    std::lock_guard lock(lock_);
    if (media_ && activeUsers_.contains(userId)) {
        media_->changeGain(gain, userId);
    }
}

void AudioSession::muteUser(const std::string& userId) {
    std::lock_guard lock(lock_);
    // Recorded even when the participant is not in the mixer, so that addSource can apply it
    // later.
    mutedUsers_.insert(userId);
    // updateGainForUser takes lock_ again on this thread, so the mutex has to be a recursive one.
    updateGainForUser(userId, kMutedGain);
}

void AudioSession::unmuteUser(const std::string& userId) {
    std::lock_guard lock(lock_);
    mutedUsers_.erase(userId);
    updateGainForUser(userId, kNormalGain);
}

// Concerns the user's own recording; the muted set, which is about other participants, is not
// touched.
void AudioSession::mute() {
    if (auto media = currentMedia()) {
        media->muteRecording();
    }
}

void AudioSession::unmute() {
    if (auto media = currentMedia()) {
        media->unmuteRecording();
    }
}

// Whispers go to the media for every participant given, live or not: a peer
// without a mixer source changes nothing there.
void AudioSession::sendGainsToOthers(ConferenceMedia& media,
                                     const std::vector<std::shared_ptr<ConferenceUser>>& otherUsers,
                                     float gain) {
    for (const auto& other : otherUsers) {
        if (!other) {
            continue;
        }
        const std::string userId = other->userIdString();
        // A muted participant keeps the muted gain both on entering and on leaving a whisper, so
        // ending one does not unmute anybody. The caller holds lock_, which the read of the set
        // relies on.
        media.changeGain(mutedUsers_.contains(userId) ? kMutedGain : gain, userId);
    }
}

// Lowers the others and moves the partner to the whisper position. The partner's own gain is not
// sent, so the partner should not be among otherUsers, or it would be lowered with them.
void AudioSession::enterWhisperWithUser(
    const std::shared_ptr<ConferenceUser>& partner,
    const std::vector<std::shared_ptr<ConferenceUser>>& otherUsers) {
    std::lock_guard lock(lock_);
    if (!media_) {
        return;
    }
    sendGainsToOthers(*media_, otherUsers, kWhisperOthersGain);
    if (partner) {
        media_->changePeerPosition(partner->userIdString(), kWhisperPartnerPosition.angle,
                                   kWhisperPartnerPosition.distance);
    }
}

// The session does not remember where the partner stood before the whisper, so the caller supplies
// the position to return to.
void AudioSession::exitWhisperWithUser(
    const std::shared_ptr<ConferenceUser>& partner, double newAngle, double newDistance,
    const std::vector<std::shared_ptr<ConferenceUser>>& otherUsers) {
    std::lock_guard lock(lock_);
    if (!media_) {
        return;
    }
    sendGainsToOthers(*media_, otherUsers, kNormalGain);
    if (partner) {
        media_->changePeerPosition(partner->userIdString(), newAngle, newDistance);
    }
}

double AudioSession::getVuMeterLevelofUser(const std::string& userId) {
    std::lock_guard lock(lock_);
    if (!media_) {
        return 0.0;
    }
    // The user's own level comes from a separate media call and needs no entry in the table, so
    // this test comes before the lookup.
    if (userId == localUserId_) {
        return media_->getLocalVuMeterLevel();
    }
    return activeUsers_.contains(userId) ? media_->getPeerVuMeterLevel(userId) : 0.0;
}

AudioSession::Devices AudioSession::getDevicesList() {
    auto media = currentMedia();
    return media ? media->getDevicesList() : Devices{};
}

AudioSession::Devices AudioSession::getRecordingDevicesList() {
    auto media = currentMedia();
    return media ? media->getRecordingDevicesList() : Devices{};
}

bool AudioSession::setPlayoutDevice(std::int32_t index) {
    auto media = currentMedia();
    // False covers both a missing session media and a refusal by the media itself.
    return media && media->setPlayoutDevice(index);
}

bool AudioSession::setRecordingDevice(std::int32_t index) {
    auto media = currentMedia();
    return media && media->setRecordingDevice(index);
}

void AudioSession::updateQuality(std::int32_t quality) {
    // Without media the value is dropped, not kept for the next start.
    if (auto media = currentMedia()) {
        media->updateQuality(quality);
    }
}

bool AudioSession::needSwitchToPstn() {
    auto media = currentMedia();
    return media && media->needSwitchToPstn();
}

void AudioSession::setAudioSessionDelegate(std::weak_ptr<AudioSessionDelegate> delegate) {
    std::lock_guard lock(lock_);
    delegate_ = std::move(delegate);
}

std::shared_ptr<AudioSessionDelegate> AudioSession::audioSessionDelegate() const {
    std::lock_guard lock(lock_);
    return delegate_.lock();
}

void AudioSession::audioRouteChanged(const std::string& /*route*/) {
    // audioSessionDelegate has released lock_ by the time it returns, so the delegate is called
    // unlocked and may call back into the session from another thread without blocking on it.
    if (auto delegate = audioSessionDelegate()) {
        delegate->audioSessionRouteChanged(true);
    }
}
