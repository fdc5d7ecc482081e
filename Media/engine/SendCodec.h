#pragma once

#include "platform/webrtc/VoiceEngineTypes.h"

namespace ombrel {

// The codec and bit rate of what the client sends on its master connection: opus,
// or isac on the smallest mobile kind, at a bit rate that follows the send quality.
class SendCodec {
  public:
    enum class Kind { Opus, Isac };

    static constexpr int kLowestQuality = 1;
    static constexpr int kHighestQuality = 5;
    static constexpr int kDefaultQuality = 5;
    static constexpr int kIsacPlatformKind = 3;

    static bool isValidQuality(int quality) {
        return quality >= kLowestQuality && quality <= kHighestQuality;
    }
    static Kind select(int platformKind, bool isacFlag);
    // The record without its bit rate (rate 0).
    static platform::webrtc::CodecInst record(Kind kind);
    // Bit/s of the quality, -1 outside 1..5.
    static int bitRate(Kind kind, int quality);
    // Whether the record still is the codec of that kind (payload type and name).
    static bool matches(const platform::webrtc::CodecInst& codec, Kind kind);
};

}  // namespace ombrel
