#pragma once

#include "Media/api/ConferenceMedia.h"

#include <mutex>
#include <string>
#include <vector>

namespace ombrel::testing {

// Stands in for the media API: records each call as one line ("changeGain 2 U")
// and answers with fixed values, so tests see what an audio session asks of its
// media and in which order.
class RecordingConferenceMedia final : public ConferenceMedia {
  public:
    static constexpr double kLocalLevel = 0.25;
    static constexpr double kPeerLevel = 0.5;

    std::vector<std::string> calls() const;
    // The calls recorded since the last take, which are then forgotten.
    std::vector<std::string> takeCalls();

    void stop() override;
    std::optional<SdpMessage> createOfferForPeer(const std::string& peerId, bool isMaster) override;
    std::optional<SdpMessage> createAnswerForPeer(
        const std::string& peerId, std::int64_t ssrc, const SdpDescription& offer,
        const std::vector<SdpCandidate>& candidates) override;
    void addPeerFromAnswer(const std::string& peerId, std::int64_t ssrc,
                           const SdpDescription& answer,
                           const std::vector<SdpCandidate>& candidates) override;
    void removePeer(const std::string& peerId) override;
    void changePeerPosition(const std::string& peerId, double angle, double distance) override;
    void changePeerPosition(const std::string& peerId, double angle, double distance,
                            float gain) override;
    void changeGain(float gain, const std::string& peerId) override;
    void muteRecording() override;
    void unmuteRecording() override;
    double getLocalVuMeterLevel() override;
    double getPeerVuMeterLevel(const std::string& peerId) override;
    void updateQuality(std::int32_t quality) override;
    Devices getDevicesList() override;
    Devices getRecordingDevicesList() override;
    bool setPlayoutDevice(std::int32_t index) override;
    bool setRecordingDevice(std::int32_t index) override;
    bool needSwitchToPstn() override;

  private:
    void record(std::string call);

    mutable std::mutex mutex_;
    std::vector<std::string> calls_;
};

}  // namespace ombrel::testing
