#pragma once

#include "platform/webrtc/VoiceEngineTypes.h"

namespace ombrel {

// Platform kinds: what the client runs on, as the voice engine's set-up tells them apart.
enum PlatformKind {
    kPlatformPC = 0,
    kPlatformDesktop = 1,
    kPlatformMobile = 2,
    kPlatformSmallMobile = 3
};

// The audio-processing options of the voice engine, applied when a remote stream
// is added.
struct AudioOptions {
    int platformKind = kPlatformDesktop;
    bool noiseSuppression = false;
    bool automaticGainControl = false;
    bool echoControlEnabled = false;
    bool typingDetection = false;
    int echoMode = 0;  // 0 off, 1 full, 2 mobile (acts as full)
    platform::webrtc::AgcConfig gainControl{1, 9, true};
};

}  // namespace ombrel
