#pragma once

#include "Media/api/ConferenceMedia.h"
#include "core/model/AudioSessionDelegate.h"
#include "core/model/PersonPosition.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

class AudioSettings;
class ConferenceUser;

// A conference's only door to its media. Between start and stop it owns the
// conference's media (one per start), asks it for offers and answers, keeps the
// participants whose audio is live, and passes each one's position, gain and mute
// to the mixer.
//
// Every participant it activates is placed: where the window last put it, else at
// angle 0, distance 0; the mixer leaves a peer nobody placed far away. It
// remembers whom the user muted, so that a whisper, which pushes the others back,
// does not bring a muted voice back, and a muted participant whose stream comes
// back stays muted.
//
// Threads: the request executor's queue (join, leave) and the main thread (pushes,
// the conference window) call in. One recursive lock guards the table, the started
// flag, the muted set and the media pointer, and is held across the position,
// gain, level and removal calls into the media; the media's own locks come after
// it and the media never calls back. The offer and answer calls, which block for
// up to two time-outs, run without it. Start and stop are serialised by a lock of
// their own, taken before the table's.
//
// Always owned by std::shared_ptr: active participants reach the session through
// a weak reference to it.
class AudioSession : public std::enable_shared_from_this<AudioSession> {
  public:
    using Devices = ConferenceMedia::Devices;
    // Makes the media of one start for the local user with the audio settings.
    using MediaMaker = std::function<std::shared_ptr<ConferenceMedia>(
        const std::string& localUserId, const std::shared_ptr<AudioSettings>& settings)>;

    // Distance factors of the mixer.
    static constexpr float kNormalGain = 1.0f;
    static constexpr float kMutedGain = 1000.0f;
    static constexpr float kWhisperOthersGain = 2.0f;
    // Where the whisper partner is heard: straight ahead, close.
    static constexpr PersonPosition kWhisperPartnerPosition{0.0, 0.4};

    explicit AudioSession(MediaMaker makeMedia);
    // Releases the media of a session its owner did not stop.
    ~AudioSession();
    AudioSession(const AudioSession&) = delete;
    AudioSession& operator=(const AudioSession&) = delete;

    // Where a source stands that nobody placed: angle 0, distance 0.
    static PersonPosition defaultSourcePosition();

    // Does nothing when started: a session makes its media once per start.
    void startWithUserId(const std::string& userId, std::shared_ptr<AudioSettings> settings);
    // Deactivates every active participant (each is left pending, without a
    // position), closes the master connection, then stops and drops the media.
    void stop();
    bool isStarted() const;
    std::string localUserId() const;

    // Offers and answers; nothing without media. Never under the session's lock.
    std::optional<SdpMessage> createOfferForUser(const std::string& peerId, bool isMaster);
    void setAnswer(const SdpMessage& answer, const std::string& peerId);
    std::optional<SdpMessage> createAnswerForUser(const std::string& peerId,
                                                  const SdpMessage& offer);

    // Activates the participant once: its pending state becomes an active one, and
    // its voice is placed (and muted, when the user muted it).
    void addSource(const std::shared_ptr<ConferenceUser>& user, std::int64_t ssrc);
    void removeSource(const std::shared_ptr<ConferenceUser>& user);

    // For active participants only; the others are ignored.
    void updatePositionOfUser(const std::string& userId, double angle, double distance);
    void updateGainForUser(const std::string& userId, float gain);
    // Remembered until unmuted, also while the participant is not active.
    void muteUser(const std::string& userId);
    void unmuteUser(const std::string& userId);

    // The local microphone.
    void mute();
    void unmute();

    // The others are pushed back (muted ones stay muted) and the partner comes close
    // ahead; at the end the others come back and the partner goes to the given place.
    void enterWhisperWithUser(const std::shared_ptr<ConferenceUser>& partner,
                              const std::vector<std::shared_ptr<ConferenceUser>>& otherUsers);
    void exitWhisperWithUser(const std::shared_ptr<ConferenceUser>& partner, double newAngle,
                             double newDistance,
                             const std::vector<std::shared_ptr<ConferenceUser>>& otherUsers);

    // The local level for the local user's id, an active peer's level, else 0.
    double getVuMeterLevelofUser(const std::string& userId);

    Devices getDevicesList();
    Devices getRecordingDevicesList();
    bool setPlayoutDevice(std::int32_t index);
    bool setRecordingDevice(std::int32_t index);
    void updateQuality(std::int32_t quality);
    bool needSwitchToPstn();
    // Levels are read when asked for, and the media owns the device: nothing to do.
    void refreshVuMeters() {}
    void startAudioDevice() {}
    void stopAudioDevice() {}
    bool hasHeadsetPlugged() const { return false; }

    void setAudioSessionDelegate(std::weak_ptr<AudioSessionDelegate> delegate);
    std::shared_ptr<AudioSessionDelegate> audioSessionDelegate() const;
    // Tells the delegate that the route changed.
    void audioRouteChanged(const std::string& route);

  private:
    std::shared_ptr<ConferenceMedia> currentMedia() const;
    // Under lock_.
    void deactivate(ConferenceMedia& media, const std::string& userId, ConferenceUser& user);
    void sendGainsToOthers(ConferenceMedia& media,
                           const std::vector<std::shared_ptr<ConferenceUser>>& otherUsers,
                           float gain);

    const MediaMaker makeMedia_;

    std::mutex startStopLock_;  // taken before lock_
    mutable std::recursive_mutex lock_;
    std::shared_ptr<ConferenceMedia> media_;
    std::string localUserId_;
    std::map<std::string, std::shared_ptr<ConferenceUser>> activeUsers_;
    std::set<std::string> mutedUsers_;
    bool isStarted_ = false;
    std::weak_ptr<AudioSessionDelegate> delegate_;
};
