#pragma once

#include "api/audio/audio_frame.h"
#include "platform/webrtc/AudioFrame.h"

// Conversions between our frame and the engine's; internal to this folder.
namespace platform::webrtc {

void ToLibraryFrame(const AudioFrame& frame, ::webrtc::AudioFrame* out);
void FromLibraryFrame(const ::webrtc::AudioFrame& frame, AudioFrame* out);

}  // namespace platform::webrtc
