#pragma once

#include "Media/sdp/SdpCandidate.h"
#include "Media/sdp/SdpDescription.h"
#include "Media/sdp/SdpMessage.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

// What a conference's audio session asks of its media: the offer and answer
// exchange per peer, the placement, gain and level of each peer's voice, the local
// microphone, the devices and the send quality. MediaAPI is the implementation;
// tests stand a recording one in its place to see the order of the calls.
//
// Peer ids are user id texts; the local user's own id names the master connection
// to the conference server. The offer and answer calls block the caller until the
// description and its candidates are ready (up to two time-outs), so nobody calls
// them while holding a lock that another thread may wait for.
class ConferenceMedia {
  public:
    // Index to the device's unique id (or its name when it has none).
    using Devices = std::map<std::int32_t, std::string>;

    virtual ~ConferenceMedia() = default;

    // Releases the media at once; nothing reaches the library afterwards.
    virtual void stop() = 0;

    virtual std::optional<SdpMessage> createOfferForPeer(const std::string& peerId,
                                                         bool isMaster) = 0;
    virtual std::optional<SdpMessage> createAnswerForPeer(
        const std::string& peerId, std::int64_t ssrc, const SdpDescription& offer,
        const std::vector<SdpCandidate>& candidates) = 0;
    virtual void addPeerFromAnswer(const std::string& peerId, std::int64_t ssrc,
                                   const SdpDescription& answer,
                                   const std::vector<SdpCandidate>& candidates) = 0;
    // Closes the peer's connection and frees its place in the mixer.
    virtual void removePeer(const std::string& peerId) = 0;

    // The angle in radians (0 ahead, growing to the listener's right) and the
    // normalised distance (0 next to the listener, about 1 at the room's edge).
    virtual void changePeerPosition(const std::string& peerId, double angle, double distance) = 0;
    // Position and gain in one step, so that no block is mixed between the two.
    virtual void changePeerPosition(const std::string& peerId, double angle, double distance,
                                    float gain) = 0;
    // A distance factor: 1 normal, 2 pushed back during a whisper, 1000 muted.
    virtual void changeGain(float gain, const std::string& peerId) = 0;

    virtual void muteRecording() = 0;
    virtual void unmuteRecording() = 0;

    // Linear levels, 1.0 at full scale.
    virtual double getLocalVuMeterLevel() = 0;
    virtual double getPeerVuMeterLevel(const std::string& peerId) = 0;

    virtual void updateQuality(std::int32_t quality) = 0;

    virtual Devices getDevicesList() = 0;
    virtual Devices getRecordingDevicesList() = 0;
    virtual bool setPlayoutDevice(std::int32_t index) = 0;
    virtual bool setRecordingDevice(std::int32_t index) = 0;

    virtual bool needSwitchToPstn() = 0;
};
