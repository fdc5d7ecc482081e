#pragma once

#include "platform/webrtc/PeerConnectionFactory.h"

#include <chrono>
#include <string>
#include <vector>

namespace ombrel::server {

// How the server's conferences make their master peer connections.
struct ConferenceMediaSettings {
    // Applying a master offer and creating its answer.
    std::chrono::milliseconds answerTimeout{10000};
    // The end of ICE gathering once the answer is set; when it runs out the answer
    // goes with the candidates gathered so far, or fails when there are none.
    std::chrono::milliseconds gatheringTimeout{10000};
    // The server listens on loopback: its candidates come from loopback only.
    platform::webrtc::NetworkSettings network{false, {"lo"}};
    // No STUN server by default.
    std::vector<platform::webrtc::IceServer> iceServers;
    // What the conference's own microphone sends: a tone of this frequency, or
    // silence at 0 Hz.
    double toneHz = 0.0;
    double toneAmplitude = 0.3;
    // A WAV file the microphone plays over and over instead, when set.
    std::string wavPath;
};

}  // namespace ombrel::server
