#pragma once

#include "platform/audio/AudioDeviceModule.h"
#include "platform/audio/AudioDeviceModuleFactory.h"
#include "platform/webrtc/PeerConnectionFactory.h"

#include <chrono>
#include <memory>

// What a conference's media runs on beyond the audio settings: how long an offer
// or answer waits, and the platform under the media library.
struct MediaEngineSettings {
    static constexpr std::chrono::milliseconds kDefaultDescriptionTimeout{10000};
    static constexpr std::chrono::milliseconds kDefaultGatheringTimeout{10000};

    // For the local description to be created.
    std::chrono::milliseconds descriptionTimeout = kDefaultDescriptionTimeout;
    // Then for the end of ICE gathering; the candidates found by then go with it.
    std::chrono::milliseconds gatheringTimeout = kDefaultGatheringTimeout;
    // The audio backend, unless a device module is given: that one wins (tests).
    platform::audio::AudioDeviceSettings device;
    std::shared_ptr<platform::audio::AudioDeviceModule> deviceModule;
    // Where candidates may come from (tests: loopback only).
    platform::webrtc::NetworkSettings network;
};
