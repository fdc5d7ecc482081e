#include "platform/webrtc/EngineFieldTrials.h"

#include "system_wrappers/include/field_trial.h"

#include <mutex>

namespace platform::webrtc {
namespace {

// The echo canceller's transparent mode is meant for headsets: when it takes the
// echo of a loudspeaker for none, as it now and then does early in a call, it stops
// cancelling altogether. A conference over loudspeakers wants the canceller always.
//
// Every peer connection paces its packets and runs its send controller on two
// threads of its own, each waking every few milliseconds; on the worker thread,
// which every connection of a factory shares, they need no thread and wake with the
// rest of the worker's work.
//
// The engine keeps a pointer to this text for the life of the process.
constexpr char kFieldTrials[] =
    "WebRTC-Aec3TransparentModeKillSwitch/Enabled/"
    "WebRTC-SendPacketsOnWorkerThread/Enabled/";

}  // namespace

void InstallEngineFieldTrials() {
    static std::once_flag once;
    std::call_once(once, [] { ::webrtc::field_trial::InitFieldTrialsFromString(kFieldTrials); });
}

}  // namespace platform::webrtc
