#pragma once

#include <string>

namespace ombrel::server {

// One voice of the demonstration conference: a participant of the server's own,
// whose peer connection sends a signal of its own, so that a listener can tell the
// voices apart wherever they are placed.
struct DemoVoice {
    std::string nickname;
    // The tone it sends; at 0 Hz silence.
    double toneHz = 0.0;
    double amplitude = 0.25;  // of full scale
    // A WAV file it plays over and over instead of the tone, when set.
    std::string wavPath;
};

}  // namespace ombrel::server
