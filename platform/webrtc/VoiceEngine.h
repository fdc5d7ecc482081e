#pragma once

#include "platform/webrtc/AudioProcessing.h"
#include "platform/webrtc/TransmitMixer.h"
#include "platform/webrtc/VoEAudioProcessing.h"
#include "platform/webrtc/VoEBase.h"
#include "platform/webrtc/VoECodec.h"
#include "platform/webrtc/VoEExternalMedia.h"
#include "platform/webrtc/VoEHardware.h"
#include "platform/webrtc/VoERTP_RTCP.h"
#include "platform/webrtc/VoEVolumeControl.h"

namespace platform::webrtc {

// The voice engine of one peer-connection factory: every peer connection of the
// factory sends through its transmit path and receives into its channels, over the
// factory's audio device module. Its interfaces live as long as the factory.
class VoiceEngine {
  public:
    virtual ~VoiceEngine() = default;

    virtual VoEBase* base() = 0;
    virtual VoEAudioProcessing* audio_processing() = 0;
    virtual VoECodec* codec() = 0;
    virtual VoEHardware* hardware() = 0;
    virtual VoEExternalMedia* external_media() = 0;
    virtual VoERTP_RTCP* rtp_rtcp() = 0;
    virtual VoEVolumeControl* volume_control() = 0;
};

}  // namespace platform::webrtc
