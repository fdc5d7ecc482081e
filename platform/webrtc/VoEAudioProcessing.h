#pragma once

#include "platform/webrtc/VoiceEngineTypes.h"

namespace platform::webrtc {

// The switches of the transmit path's audio processing. Each takes effect at the
// next captured block. Results: 0, or -1 for a mode the engine does not know.
class VoEAudioProcessing {
  public:
    virtual ~VoEAudioProcessing() = default;

    virtual int SetNsStatus(bool enable, NsModes mode = kNsUnchanged) = 0;
    virtual int GetNsStatus(bool& enabled, NsModes& mode) = 0;
    virtual int SetAgcStatus(bool enable, AgcModes mode = kAgcUnchanged) = 0;
    virtual int GetAgcStatus(bool& enabled, AgcModes& mode) = 0;
    virtual int SetAgcConfig(AgcConfig config) = 0;
    virtual int GetAgcConfig(AgcConfig& config) = 0;
    // Conference and the full canceller are the same here; Aecm is its mobile mode.
    virtual int SetEcStatus(bool enable, EcModes mode = kEcUnchanged) = 0;
    virtual int GetEcStatus(bool& enabled, EcModes& mode) = 0;
    // Kept and reported back; the processing of this engine has no typing detector.
    virtual int SetTypingDetectionStatus(bool enable) = 0;
    virtual int GetTypingDetectionStatus(bool& enabled) = 0;
    // Delay correction and reported delay: this engine's canceller always estimates
    // the delay itself and is told the device's; the wish is accepted and kept.
    virtual int SetDelayOptions(bool delayCorrection, bool reportedDelay) = 0;
};

}  // namespace platform::webrtc
