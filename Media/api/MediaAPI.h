#pragma once

#include "Media/api/ConferenceMedia.h"
#include "Media/api/MediaEngineSettings.h"
#include "Media/api/PendingPeerOperation.h"
#include "Media/bridge/OmbrelMedia.h"
#include "Media/bridge/OmbrelMediaDelegate.h"
#include "Media/engine/AudioSettings.h"
#include "Media/engine/AudioSettingsDelegate.h"
#include "Media/sdp/SdpCandidates.h"
#include "Media/sdp/SdpMessage.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// The media engine's interface to the client core, one per started conference
// audio session. It makes the offer and answer exchange synchronous: creating an
// offer or an answer for a peer blocks the caller until the library has created the
// local description and ended ICE gathering, and returns both (with the candidates
// found so far when gathering does not end in time), or nothing when the description
// does not come in time or the library fails to make it. Everything else is
// forwarded to the media bridge, with a log line when the bridge reports failure.
//
// The local user's own id names the master connection to the conference server:
// it is accepted only where a conference is joined and left (the master offer, the
// server's answer, the removal), and refused everywhere else.
//
// Threads: the request executor's queue and the main thread call in; the bridge's
// callbacks come on the library's signalling thread, never on a waiting one. Two
// leaf locks guard the pending operations and the gathered candidates; neither is
// held with the other, across a wait or across a call into the bridge. A third
// guards only the copying of the bridge pointer. stop() releases the media at once;
// owners call it before letting go of the media API.
class MediaAPI : public ConferenceMedia,
                 public OmbrelMediaDelegate,
                 public AudioSettingsDelegate,
                 public std::enable_shared_from_this<MediaAPI> {
  public:
    // Makes the bridge; the test seam lets a scripted one stand in.
    using BridgeMaker = std::function<std::unique_ptr<OmbrelMedia>(
        const std::string& localUser, const std::shared_ptr<AudioSettings>& settings,
        const MediaEngineSettings& engine)>;

    static constexpr const char* kLogTag = "MediaAPI";
    // The worker that tears down media released inside one of the library's
    // callbacks; the process waits for it at exit.
    static constexpr const char* kTeardownThreadName = "ombrel-teardown";
    static constexpr int kVuMeterFullScale = 32767;

    // Returned even when the bridge cannot be set up ("Error while initializing
    // peer connection" is logged); every operation then does nothing.
    static std::shared_ptr<MediaAPI> create(std::string localUser,
                                            std::shared_ptr<AudioSettings> settings,
                                            MediaEngineSettings engine = {});
    static std::shared_ptr<MediaAPI> create(std::string localUser,
                                            std::shared_ptr<AudioSettings> settings,
                                            MediaEngineSettings engine, BridgeMaker makeBridge);
    ~MediaAPI() override;
    MediaAPI(const MediaAPI&) = delete;
    MediaAPI& operator=(const MediaAPI&) = delete;

    // Stops the bridge and releases it with everything it owns.
    void stop() override;

    // The local offer with the candidates gathered for it; nothing when the
    // description does not come in time or the library fails to create it.
    std::optional<SdpMessage> createOfferForPeer(const std::string& peerId, bool isMaster) override;
    // Applies the remote offer and its candidates, then as an offer.
    std::optional<SdpMessage> createAnswerForPeer(
        const std::string& peerId, std::int64_t ssrc, const SdpDescription& offer,
        const std::vector<SdpCandidate>& candidates) override;
    // Applies a remote answer to the connection an earlier offer made; waits for nothing.
    void addPeerFromAnswer(const std::string& peerId, std::int64_t ssrc,
                           const SdpDescription& answer,
                           const std::vector<SdpCandidate>& candidates) override;
    // Closes the peer's connection and forgets its candidates.
    void removePeer(const std::string& peerId) override;

    void changePeerPosition(const std::string& peerId, double angle, double distance) override;
    void changePeerPosition(const std::string& peerId, double angle, double distance,
                            float gain) override;
    void changeGain(float gain, const std::string& peerId) override;
    void muteRecording() override;
    void unmuteRecording() override;
    // Linear levels: the bridge's level over full scale.
    double getLocalVuMeterLevel() override;
    double getPeerVuMeterLevel(const std::string& peerId) override;
    void updateQuality(std::int32_t quality) override;
    OmbrelMedia::Devices getDevicesList() override;
    OmbrelMedia::Devices getRecordingDevicesList() override;
    bool setPlayoutDevice(std::int32_t index) override;
    bool setRecordingDevice(std::int32_t index) override;
    bool needSwitchToPstn() override;

    void setAudioRouteChangedBlock(std::function<void(const std::string&)> block);
    // The level divided by full scale in single precision: 32767 gives 1.0.
    static double convertToVuMeterLevelDB(int level);

    const std::string& localUser() const { return localUser_; }
    // Null after stop or a failed set-up; for tests and diagnostics.
    OmbrelMedia* bridge();

    // OmbrelMediaDelegate, on the library's signalling thread.
    void sessionCreatedForPeer(const std::string& peerId, const std::string& type,
                               const std::string& sdp) override;
    void sessionCreationFailedForPeer(const std::string& peerId, const std::string& type,
                                      const std::string& error) override;
    void iceCandidateDiscoveredForPeer(const std::string& peerId, const std::string& sdpMid,
                                       std::int64_t sdpMLineIndex, const std::string& sdp) override;
    void iceGatheringCompletedForPeer(const std::string& peerId) override;
    void audioRouteChanged(const std::string& route) override;

    // AudioSettingsDelegate: nothing sends these, and the media API has no use for them.
    void playoutDeviceDidUpdate() override {}
    void audioPropertyDidUpdate() override {}

  private:
    enum class WaitEnd { Delivered, TimedOut, Failed };
    struct WaitResult {
        WaitEnd end = WaitEnd::TimedOut;
        std::optional<SdpMessage> message;
    };

    MediaAPI(std::string localUser, std::shared_ptr<AudioSettings> settings,
             MediaEngineSettings engine);

    std::shared_ptr<OmbrelMedia> currentBridge();
    // False, with a log line, for the local user's own id.
    bool acceptsPeer(const std::string& peerId, const char* operation) const;
    // A new connection starts with no candidates; an existing one is kept.
    void createConnectionWithPeer(OmbrelMedia& bridge, const std::string& peerId, bool isMaster);
    // Applies a remote description and its candidates; false when the bridge refuses.
    bool applyRemote(OmbrelMedia& bridge, const std::string& peerId, std::int64_t ssrc,
                     const SdpDescription& description,
                     const std::vector<SdpCandidate>& candidates);
    // Registers the description and the gathering operation, both or neither.
    bool registerOperations(const std::string& peerId, std::int32_t type,
                            std::shared_ptr<PendingPeerOperation>& description,
                            std::shared_ptr<PendingPeerOperation>& gathering);
    // Null when an operation of the same peer and type is registered.
    std::shared_ptr<PendingPeerOperation> createPeerOperationForPeer(const std::string& peerId,
                                                                     std::int32_t type);
    void removePeerOperation(const std::shared_ptr<PendingPeerOperation>& operation);
    void unlockPeerOperation(std::int32_t type, const std::string& peerId,
                             PendingPeerOperation::Value value);
    WaitResult waitForResponseToPendingSdpOperation(
        const std::shared_ptr<PendingPeerOperation>& description,
        const std::shared_ptr<PendingPeerOperation>& gathering);
    std::vector<SdpCandidate> candidatesForPeer(const std::string& peerId);

    const std::string localUser_;
    const std::shared_ptr<AudioSettings> audioSettings_;
    const MediaEngineSettings engine_;

    std::mutex operationLock_;
    std::map<std::string, std::shared_ptr<PendingPeerOperation>> pendingOperations_;
    std::mutex candidatesLock_;
    SdpCandidates peerCandidates_;
    std::mutex wrapperLock_;  // the bridge pointer and the route block, only to copy them
    std::shared_ptr<OmbrelMedia> wrapper_;
    std::function<void(const std::string&)> audioRouteChangedBlock_;
};
