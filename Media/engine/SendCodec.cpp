/*
 * Maps a platform kind to a codec, and a codec plus a quality to a bit rate, from constant tables
 * and without any state. The record and the rate are separate, so the quality can change while the
 * codec stays.
 */
#include "Media/engine/SendCodec.h"

#include <array>
#include <cstring>

namespace ombrel {
namespace {

struct CodecShape {
    int payloadType;
    const char* name;
    int frequency;
    int packetSize;  // samples per packet
};

constexpr CodecShape kOpus{111, "opus", 48000, 960};  // 20 ms packets
constexpr CodecShape kIsac{103, "isac", 16000, 480};  // 30 ms packets

constexpr std::array<int, 5> kOpusRates{12000, 16000, 24000, 32000, 48000};
// isac tops out at 32 kbit/s.
constexpr std::array<int, 5> kIsacRates{12000, 16000, 24000, 32000, 32000};

const CodecShape& shape(SendCodec::Kind kind) {
    return kind == SendCodec::Kind::Isac ? kIsac : kOpus;
}

}  // namespace

SendCodec::Kind SendCodec::select(int platformKind, bool isacFlag) {
    // Either condition is enough: kind 3 gives isac whatever the flag says.
    return platformKind == kIsacPlatformKind || isacFlag ? Kind::Isac : Kind::Opus;
}

platform::webrtc::CodecInst SendCodec::record(Kind kind) {
    const CodecShape& s = shape(kind);
    platform::webrtc::CodecInst codec;
    codec.pltype = s.payloadType;
    std::strncpy(codec.plname, s.name, sizeof codec.plname - 1);
    codec.plfreq = s.frequency;
    codec.pacsize = s.packetSize;
    codec.channels = 1;
    codec.rate = 0;
    return codec;
}

int SendCodec::bitRate(Kind kind, int quality) {
    if (!isValidQuality(quality)) {
        return -1;
    }
    const auto& rates = kind == Kind::Isac ? kIsacRates : kOpusRates;
    // Quality counts from 1, the table from 0: quality 3 reads index 2, 24000 for both codecs,
    // while quality 5 gives 48000 for opus and 32000 for isac. The check above keeps the index
    // within the five entries.
    return rates[static_cast<std::size_t>(quality - kLowestQuality)];
}

// The rate is not compared, so a record still matches after its bit rate was changed.
bool SendCodec::matches(const platform::webrtc::CodecInst& codec, Kind kind) {
    const CodecShape& s = shape(kind);
    return codec.pltype == s.payloadType &&
           std::strncmp(codec.plname, s.name, sizeof codec.plname) == 0;
}

}  // namespace ombrel
