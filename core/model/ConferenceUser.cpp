/*
 * Runs one participant's status, ringing countdown and audio state. A countdown passes from the
 * timer's thread through the main queue to doCountDown, which changes the status only if the
 * participant still rings. Placement, mute and level go to whichever audio state is current, and
 * replaceAudioState can swap that state from another thread, so the reference is read under its
 * lock.
 */
#include "core/model/ConferenceUser.h"

#include "core/model/PendingUserState.h"
#include "core/model/UserProfile.h"
#include "core/requests/ProfileResults.h"
#include "platform/runloop/MainQueue.h"
#include "toolkit/KTCacheConnector.h"

#include <array>
#include <chrono>
#include <utility>

namespace {

struct StatusRow {
    std::int32_t status;
    const char* text;
    std::int32_t protocolStatus;  // 0: no protocol status gives it
};

// The one table of the statuses: their texts and the protocol's numbers for them.
constexpr std::array<StatusRow, 6> kStatuses{{
    {ConferenceUserStatus::kRinging, "Ringing", 0},
    {ConferenceUserStatus::kLater, "Later", 2},
    {ConferenceUserStatus::kOnAir, "On air", 1},
    {ConferenceUserStatus::kNoResponse, "No response", 0},
    {ConferenceUserStatus::kLeft, "Left", 4},
    {ConferenceUserStatus::kDeclined, "Declined", 3},
}};

// Wall-clock time, since it is compared with invitation times counted from 1970.
double nowInSeconds() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

// The last two names are added by hand because their accessors are written out below instead of
// coming from the property list.
const KTClassInfo& ConferenceUser::classInfo() {
    static const KTClassInfo info(
        "ConferenceUser", &KTBusinessObject::classInfo(),
        {CONFERENCE_USER_PROPERTIES(KT_PROPERTY_NAME) "countDownTimestamp", "vuMeter"});
    return info;
}

ConferenceUser::ConferenceUser() : audioState_(std::make_shared<PendingUserState>()) {}

ConferenceUser::~ConferenceUser() = default;

std::string ConferenceUser::userIdString() const {
    // The text is made once under the lock and then kept, so the user id must be set before the
    // first call; a later change would not show in it.
    std::lock_guard lock(userIdTextMutex_);
    if (userIdText_.empty()) {
        userIdText_ = userId_.string();
    }
    return userIdText_;
}

KTIdentifierValue ConferenceUser::identifier() {
    std::call_once(identifierOnce_, [this] { setIdentifier(userIdString()); });
    return KTBusinessObject::identifier();
}

void ConferenceUser::updatePosition(double angle, double distance) {
    std::shared_ptr<AudioUserState> state;
    {
        // A pending state takes the placement while the lock is held, so a swap cannot come
        // between the check and the update and lose it. A state that reaches the audio session is
        // called after the lock is released, through a reference of its own.
        std::lock_guard lock(audioStateMutex_);
        if (!audioState_->reachesAudioSession()) {
            audioState_->updatePosition(angle, distance);
            return;
        }
        state = audioState_;
    }
    state->updatePosition(angle, distance);
}

void ConferenceUser::setIsMuted(bool muted) {
    audioState()->setIsMute(muted);
}

double ConferenceUser::vuMeter() const {
    return audioState()->vuMeter();
}

void ConferenceUser::setVuMeter(double level) {
    setProperty("vuMeter", storedVuMeter_, level);
}

std::shared_ptr<AudioUserState> ConferenceUser::audioState() const {
    std::lock_guard lock(audioStateMutex_);
    return audioState_;
}

std::shared_ptr<AudioUserState> ConferenceUser::replaceAudioState(
    std::shared_ptr<AudioUserState> state) {
    // Null becomes a new pending state, so audioState_ is never null and its callers need no
    // check.
    if (!state) {
        state = std::make_shared<PendingUserState>();
    }
    std::lock_guard lock(audioStateMutex_);
    return std::exchange(audioState_, std::move(state));
}

// Only stops the timer; the object stays, so hasCountDownTimer still answers true afterwards.
void ConferenceUser::stopCountDown() {
    if (countDownTimer_) {
        countDownTimer_->stopTimerThread();
    }
}

void ConferenceUser::updateStatus(std::int32_t status, bool /*notify*/) {
    stopCountDown();
    beginUpdate();
    setStatus(status);
    commitUpdate();
}

void ConferenceUser::setWhisperStatus(std::int32_t status) {
    beginUpdate();
    setWhisperUserStatus(status);
    commitUpdate();
}

void ConferenceUser::updateSendCodecQuality(std::int32_t quality) {
    if (quality == sendCodecQuality_) {
        return;
    }
    beginUpdate();
    setSendCodecQuality(quality);
    commitUpdate();
}

void ConferenceUser::setCountDownTimestamp(std::int64_t invitedAt) {
    // For example, an invitation at 1,000,000 ms has its deadline at 1030 s. At 1010 s late is -20
    // and the timer is set 20 s ahead; at 1035 s late is 5 and the status becomes no response,
    // with the stored timestamp left alone.
    const double deadline = static_cast<double>(invitedAt) / 1000.0 + kRingingSeconds;
    const double late = nowInSeconds() - deadline;
    if (late > 0) {
        setStatus(ConferenceUserStatus::kNoResponse);
        return;
    }
    setProperty("countDownTimestamp", countDownTimestamp_, invitedAt);
    // The timer's thread only posts: the participant changes on the main thread,
    // where a status set meanwhile, or a newer countdown, wins.
    const std::uint64_t round = ++countDownRound_;
    // The participant owns the timer, so a strong reference in its action would keep both alive.
    // It also means the participant must be held by a shared_ptr, or the countdown ends without
    // effect.
    std::weak_ptr<KTBusinessObject> weakSelf = weak_from_this();
    auto action = [weakSelf, round] {
        std::shared_ptr<platform::MainQueue> queue = platform::MainQueue::installed();
        if (!queue) {
            return;
        }
        queue->post([weakSelf, round] {
            auto object = weakSelf.lock();
            auto* user = static_cast<ConferenceUser*>(object.get());
            // A post from round 1 that runs after round 2 has begun finds a different number and
            // is dropped.
            if (user && user->countDownRound_ == round) {
                user->doCountDown();
            }
        });
    };
    // Here late is zero or negative, so -late is the ringing time that remains.
    const auto fireDate =
        std::chrono::system_clock::now() +
        std::chrono::duration_cast<std::chrono::system_clock::duration>(KTTimer::Seconds(-late));
    countDownTimer_.reset();
    countDownTimer_ =
        KTTimer::threadedTimerWithName(kRingingTimerName, std::move(action), fireDate);
}

void ConferenceUser::doCountDown() {
    stopCountDown();
    if (status_ == ConferenceUserStatus::kRinging) {
        updateStatus(ConferenceUserStatus::kNoResponse);
    }
}

std::string ConferenceUser::stringStatus() const {
    return stringStatus(status_);
}

// A number outside the table reads as "Ringing".
std::string ConferenceUser::stringStatus(std::int32_t status) {
    for (const auto& row : kStatuses) {
        if (row.status == status) {
            return row.text;
        }
    }
    return "Ringing";
}

// The two numberings differ: protocol 1 gives on air (2), 2 gives later (1) and 3 gives declined
// (-1). Zero and unknown numbers give ringing.
std::int32_t ConferenceUser::conferenceUserStatusFromProtocol(std::int32_t protocolStatus) {
    for (const auto& row : kStatuses) {
        if (row.protocolStatus != 0 && row.protocolStatus == protocolStatus) {
            return row.status;
        }
    }
    return ConferenceUserStatus::kRinging;
}

void ConferenceUser::requestWithIdDidSucceedWithResult(const KTRequestIdentifier& identifier,
                                                       const std::any& result) {
    if (identifier.requestType() != "LoadOwnProfile") {
        return;
    }
    // The pointer form of any_cast gives null instead of throwing when the result holds another
    // type, so an unexpected answer leaves the profile as it is.
    const auto* response = std::any_cast<std::shared_ptr<ResponseBase>>(&result);
    auto loaded = response ? std::dynamic_pointer_cast<OwnProfileLoadedResult>(*response) : nullptr;
    if (loaded) {
        setProfile(loaded->profile);
    }
}

void ConferenceUser::startWhisper(const std::shared_ptr<void>& /*object*/) {
    throw KTNotImplementedException("ConferenceUser-startWhisper not implemented");
}

void ConferenceUser::stopWhisper(const std::shared_ptr<void>& /*object*/) {
    throw KTNotImplementedException("ConferenceUser-stopWhisper not implemented");
}

std::string ConferenceUser::description() {
    return "ConferenceUser " + userIdString() + " " + stringStatus();
}
