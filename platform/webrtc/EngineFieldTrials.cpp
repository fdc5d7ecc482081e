#include "platform/webrtc/EngineFieldTrials.h"

#include "system_wrappers/include/field_trial.h"

#include <mutex>

namespace platform::webrtc {
namespace {

// The echo canceller's transparent mode is meant for headsets: when it takes the
// echo of a loudspeaker for none, as it now and then does early in a call, it stops
// cancelling altogether. A conference over loudspeakers wants the canceller always.
// The engine keeps a pointer to this text for the life of the process.
constexpr char kFieldTrials[] = "WebRTC-Aec3TransparentModeKillSwitch/Enabled/";

}  // namespace

void InstallEngineFieldTrials() {
    static std::once_flag once;
    std::call_once(once, [] { ::webrtc::field_trial::InitFieldTrialsFromString(kFieldTrials); });
}

}  // namespace platform::webrtc
