#pragma once

#include <cstddef>
#include <cstdint>

// Values of the voice-engine interfaces, numbered as the media bridge passes them.
namespace platform::webrtc {

// One codec with its send settings. `plname` is NUL-terminated.
struct CodecInst {
    int pltype = -1;
    char plname[32] = {};
    int plfreq = 0;
    int pacsize = 0;  // samples per packet
    std::size_t channels = 0;
    int rate = 0;  // bit/s
};

enum NsModes {
    kNsUnchanged = 0,
    kNsDefault,
    kNsConference,
    kNsLowSuppression,
    kNsModerateSuppression,
    kNsHighSuppression,
    kNsVeryHighSuppression
};

enum AgcModes {
    kAgcUnchanged = 0,
    kAgcDefault,
    kAgcAdaptiveAnalog,
    kAgcAdaptiveDigital,
    kAgcFixedDigital
};

// Of a fixed type, so that any int a caller passes is a value SetEcStatus can refuse.
enum EcModes : int { kEcUnchanged = 0, kEcDefault, kEcConference, kEcAec, kEcAecm };

struct AgcConfig {
    std::uint16_t targetLeveldBOv = 3;  // target peak level, dB below full scale
    std::uint16_t digitalCompressionGaindB = 9;
    bool limiterEnable = true;
};

enum StereoChannel { kStereoLeft = 0, kStereoRight, kStereoBoth };

enum ProcessingTypes {
    kPlaybackPerChannel = 0,
    kPlaybackAllChannelsMixed,
    kRecordingPerChannel,
    kRecordingAllChannelsMixed,
    kRecordingPreprocessing
};

// Direction flag of an SSRC lookup.
enum SsrcDirection { kSsrcSending = 0, kSsrcReceiving = 1 };

}  // namespace platform::webrtc
