#pragma once

namespace platform::webrtc {

// Sets the engine's process-wide experiment switches, once, before any engine
// object reads them.
void InstallEngineFieldTrials();

}  // namespace platform::webrtc
