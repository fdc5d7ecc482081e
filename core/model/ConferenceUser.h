#pragma once

#include "core/model/AudioUserState.h"
#include "toolkit/KTAsyncRequestDelegate.h"
#include "toolkit/KTBusinessObject.h"
#include "toolkit/KTGUID.h"
#include "toolkit/KTTimer.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

class ShortProfile;

// Statuses of a participant, and what the protocol's participant status gives.
// The numbers are the ones the screens and the conference compare with.
struct ConferenceUserStatus {
    static constexpr std::int32_t kRinging = 0;
    static constexpr std::int32_t kLater = 1;
    static constexpr std::int32_t kOnAir = 2;
    static constexpr std::int32_t kNoResponse = 3;
    static constexpr std::int32_t kLeft = 4;
    static constexpr std::int32_t kDeclined = -1;
};

// One person in a conference as the client sees it: the status with its ringing
// countdown, the public profile, the whisper flags, the device and send quality,
// and the audio state through which the conference window's placement, level
// meter and mute reach the mixer.
//
// Threads: the properties change on the main thread, as every business object's
// (handlers post their changes there, and so does the ringing timer); what other
// threads read, the user id and its text, is set before the participant is shared.
// The audio state is the exception: the audio session, called on the handlers'
// threads, swaps it under its own lock, so the participant guards its reference
// with a small lock of its own and reports no change of it.
#define CONFERENCE_USER_PROPERTIES(X)                     \
    X(KTGUID, userId, UserId)                             \
    X(std::int32_t, status, Status)                       \
    X(std::shared_ptr<ShortProfile>, profile, Profile)    \
    X(bool, isWhispering, IsWhispering)                   \
    X(std::int32_t, whisperUserStatus, WhisperUserStatus) \
    X(std::int32_t, userType, UserType)                   \
    X(std::int64_t, sendCodecQuality, SendCodecQuality)   \
    X(std::int64_t, deviceType, DeviceType)               \
    X(std::int64_t, mediaId, MediaId)

class ConferenceUser : public KTBusinessObject, public KTAsyncRequestDelegate {
  public:
    static constexpr const char* kRingingTimerName = "RingingTimer";
    // How long an invited person rings, from the invitation time.
    static constexpr double kRingingSeconds = 30.0;

    // userType values.
    static constexpr std::int32_t kContactUser = 0;
    static constexpr std::int32_t kUnknownUser = 1;
    static constexpr std::int32_t kDemoUser = 2;

    ConferenceUser();
    ~ConferenceUser() override;

    static const KTClassInfo& classInfo();
    const KTClassInfo& objectClassInfo() const override { return classInfo(); }
    CONFERENCE_USER_PROPERTIES(KT_PROPERTY_ACCESSORS)

    // The text form of userId, made on first request and kept; also the identifier.
    std::string userIdString() const;
    KTIdentifierValue identifier() override;

    // The conference window's seam: placement, level meter and mute, forwarded to
    // the audio state. A pending participant only remembers its place.
    void updatePosition(double angle, double distance);
    void setIsMuted(bool muted);
    double vuMeter() const;
    // Stored and reported; no reading returns it.
    void setVuMeter(double level);

    std::shared_ptr<AudioUserState> audioState() const;
    // Puts `state` in place and answers the one it replaces, in one step against
    // the window's placements.
    std::shared_ptr<AudioUserState> replaceAudioState(std::shared_ptr<AudioUserState> state);

    // Ends the ringing countdown, then sets the status as one batch.
    void updateStatus(std::int32_t status, bool notify = true);
    void setWhisperStatus(std::int32_t status);
    // An equal value changes and reports nothing.
    void updateSendCodecQuality(std::int32_t quality);

    // Starts the ringing countdown of an invitation made at `invitedAt` (local
    // milliseconds since 1970): ringing until 30 s after it, or no response at once
    // when that has passed.
    void setCountDownTimestamp(std::int64_t invitedAt);
    // The end of the countdown, on the main thread: a participant still ringing
    // gets no response; any other status stays.
    void doCountDown();
    std::int64_t countDownTimestamp() const { return countDownTimestamp_; }
    bool hasCountDownTimer() const { return countDownTimer_ != nullptr; }
    const KTTimer* countDownTimer() const { return countDownTimer_.get(); }

    std::string stringStatus() const;
    static std::string stringStatus(std::int32_t status);
    static std::int32_t conferenceUserStatusFromProtocol(std::int32_t protocolStatus);

    // The own profile, when the conference built the local user's participant
    // before the profile was loaded ("LoadOwnProfile"); other answers and failures
    // change nothing.
    void requestWithIdDidSucceedWithResult(const KTRequestIdentifier& identifier,
                                           const std::any& result) override;
    void requestWithIdDidFailWithError(const KTRequestIdentifier& /*identifier*/,
                                       const platform::Error& /*error*/) override {}

    // Whispers go through the whisper service: these throw KTNotImplementedException.
    void startWhisper(const std::shared_ptr<void>& object);
    void stopWhisper(const std::shared_ptr<void>& object);

    std::string description() override;

  private:
    void stopCountDown();

    CONFERENCE_USER_PROPERTIES(KT_PROPERTY_FIELD)
    std::int64_t countDownTimestamp_ = 0;
    double storedVuMeter_ = 0.0;

    mutable std::mutex userIdTextMutex_;
    mutable std::string userIdText_;
    std::once_flag identifierOnce_;

    mutable std::mutex audioStateMutex_;  // a leaf: nothing is called while held but pending states
    std::shared_ptr<AudioUserState> audioState_;

    // Main thread only.
    std::unique_ptr<KTTimer> countDownTimer_;
    std::uint64_t countDownRound_ = 0;
};
