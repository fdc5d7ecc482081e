#pragma once

#include "Media/api/ConferenceMedia.h"
#include "core/model/ConferenceMediaFactory.h"
#include "tests/support/Gate.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <set>
#include <string>

namespace ombrel::testing {

// What the scripted media of one core share: whether offers are made, how long
// offers and answers take, and which peers are live in any of its media.
struct MediaScript {
    std::atomic<bool> makesOffers{true};
    std::atomic<int> offerDelayMs{0};
    std::atomic<int> mediaStarted{0};
    std::atomic<int> mediaStopped{0};

    std::set<std::string> livePeers() const;
    void addPeer(const std::string& peer);
    void removePeer(const std::string& peer);
    int liveMedia() const { return mediaStarted.load() - mediaStopped.load(); }

    // Offers wait at `gate` while it is set: a test acts while a join is under way.
    void holdOffersAt(std::shared_ptr<Gate> gate);
    std::shared_ptr<Gate> offerGate() const;

  private:
    mutable std::mutex mutex_;  // guards the members below
    std::set<std::string> peers_;
    std::shared_ptr<Gate> offerGate_;
};

// Stands in for the media API in the signalling tests: offers and answers with an
// SSRC and one candidate (none when the script refuses offers), peers recorded as
// they come and go.
class ScriptedConferenceMedia final : public ConferenceMedia {
  public:
    explicit ScriptedConferenceMedia(std::shared_ptr<MediaScript> script);

    void stop() override;
    std::optional<SdpMessage> createOfferForPeer(const std::string& peerId, bool isMaster) override;
    std::optional<SdpMessage> createAnswerForPeer(
        const std::string& peerId, std::int64_t ssrc, const SdpDescription& offer,
        const std::vector<SdpCandidate>& candidates) override;
    void addPeerFromAnswer(const std::string& peerId, std::int64_t ssrc,
                           const SdpDescription& answer,
                           const std::vector<SdpCandidate>& candidates) override;
    void removePeer(const std::string& peerId) override;
    void changePeerPosition(const std::string&, double, double) override {}
    void changePeerPosition(const std::string&, double, double, float) override {}
    void changeGain(float, const std::string&) override {}
    void muteRecording() override {}
    void unmuteRecording() override {}
    double getLocalVuMeterLevel() override { return 0.0; }
    double getPeerVuMeterLevel(const std::string&) override { return 0.0; }
    void updateQuality(std::int32_t) override {}
    Devices getDevicesList() override { return {}; }
    Devices getRecordingDevicesList() override { return {}; }
    bool setPlayoutDevice(std::int32_t) override { return true; }
    bool setRecordingDevice(std::int32_t) override { return true; }
    bool needSwitchToPstn() override { return false; }

  private:
    SdpMessage message(const char* type) const;

    const std::shared_ptr<MediaScript> script_;
    std::atomic<bool> stopped_{false};
};

class ScriptedMediaFactory final : public ConferenceMediaFactory {
  public:
    explicit ScriptedMediaFactory(std::shared_ptr<MediaScript> script)
        : script_(std::move(script)) {}

    std::shared_ptr<ConferenceMedia> makeMedia(
        const std::string& localUserId, const std::shared_ptr<AudioSettings>& settings) override;

  private:
    const std::shared_ptr<MediaScript> script_;
};

}  // namespace ombrel::testing
