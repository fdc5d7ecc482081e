#pragma once

#include "api/peer_connection_interface.h"
#include "platform/webrtc/VoiceEngineImpl.h"
#include "rtc_base/thread.h"

#include <memory>

namespace platform::webrtc {

// What every object of one factory needs alive: the engine's threads, its factory
// and the voice engine. Peer connections hold it, so the threads outlive them.
// The network thread is the engine's worker as well (see the factory).
struct FactoryCore {
    std::unique_ptr<rtc::Thread> network;
    std::unique_ptr<rtc::Thread> signaling;
    std::shared_ptr<VoiceEngineImpl> voiceEngine;
    // Released first, while the threads still run.
    rtc::scoped_refptr<::webrtc::PeerConnectionFactoryInterface> factory;
};

}  // namespace platform::webrtc
