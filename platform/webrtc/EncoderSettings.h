#pragma once

#include "api/audio_codecs/audio_encoder.h"
#include "api/audio_codecs/audio_format.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace webrtc {
class RtcEventLog;
}

namespace platform::webrtc {

// What the engine has asked of one stream's encoder: its format and every setting
// given since, as the last value of each. Two streams whose settings are the same
// make the same packets of the same blocks, and so may share an encoder.
//
// The round-trip time and the overhead per packet change nothing of what the codec
// makes, unless it adapts to its link (a network adaptor, or bit rates taken from
// the bandwidth estimate); such a stream is adaptive and encodes alone.
struct EncoderSettings {
    using Application = ::webrtc::AudioEncoder::Application;

    // A bit rate from the link's bandwidth estimate, kept to be given again.
    struct UplinkBitrate {
        int bps = 0;
        absl::optional<std::int64_t> bwePeriodMs;
        std::optional<::webrtc::BitrateAllocationUpdate> allocation;
    };

    ::webrtc::SdpAudioFormat format{"", 0, 0};
    std::optional<int> targetBitrate;
    std::optional<bool> fec;
    std::optional<bool> dtx;
    std::optional<Application> application;
    std::optional<int> maxPlaybackRateHz;
    std::optional<std::pair<int, int>> receiverFrameLengthMs;
    std::optional<std::string> networkAdaptorConfig;
    ::webrtc::RtcEventLog* eventLog = nullptr;
    std::optional<UplinkBitrate> uplinkBitrate;
    std::optional<std::size_t> overheadBytesPerPacket;
    std::optional<int> rttMs;
    // The stream's input is not known to be the others': it differed from theirs (a
    // muted track, another source), or came without a capture stamp.
    bool alone = false;

    bool adaptive() const { return networkAdaptorConfig.has_value() || uplinkBitrate.has_value(); }
    // Whether a stream with these settings may share an encoder at all.
    bool shareable() const { return !adaptive() && !alone; }
    // Whether streams with these settings make the same packets of the same blocks.
    bool sameOutput(const EncoderSettings& other) const;

    // Gives a new encoder of `format` every setting, so that it encodes as an encoder
    // that had them given one by one.
    void applyTo(::webrtc::AudioEncoder& encoder) const;
};

}  // namespace platform::webrtc
