#pragma once

#include "Media/engine/Source.h"
#include "Media/spatial/SampleSpatializer.h"
#include "Media/spatial/Vector.h"
#include "platform/webrtc/AudioFrame.h"
#include "platform/webrtc/RemixResampler.h"
#include "platform/webrtc/VoiceEngine.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ombrel {

// Places the decoded voices of up to eight remote participants around the listener
// and renders them into one binaural stereo block every 10 ms. Each participant
// that is heard holds one source; its position and gain become the source's
// azimuth and distance in the spatial engine.
//
// One mutex guards everything: mix and getMixedAudio come from the playout thread,
// assignPeer from the engine's signalling thread, the rest from the bridge's
// callers. The spatial engine runs only under it and starts no thread.
class AudioMixer {
  public:
    static constexpr int kSourceCount = 8;
    static constexpr std::uint64_t kFftSize = 1024;
    static constexpr int kDefaultRate = 48000;
    static constexpr int kMobileRate = 16000;
    static constexpr const char* kDefaultPeer = "default_peer";

    // `mode` is the platform kind: 0 PC, 1 desktop (what the client passes), 2 and 3
    // mobile, which render in the time domain at 16 kHz.
    explicit AudioMixer(int mode);
    ~AudioMixer();
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    // Once, with the voice engine whose channels are mixed: the mixer takes the
    // device's playout rate and makes its eight sources. Allocates everything the
    // playout thread will need.
    void attach(platform::webrtc::VoiceEngine* engine);

    // Gives the peer the free source with the lowest id; a peer that already holds
    // one keeps it and plays `channel` from then on. With every source taken the
    // peer is not heard.
    void assignPeer(const std::string& peerId, int channel);
    void releasePeer(const std::string& peerId);
    // True unless the mixer was never attached; a peer without a source changes nothing.
    bool setPosition(const std::string& peerId, double azimuth, double position);
    bool setPositionAndGain(const std::string& peerId, double azimuth, double position, float gain);
    bool setGain(const std::string& peerId, float gain);

    // Renders the next block into the output frame. Always true.
    bool mix();
    // The last block at `rate` and `channels` (1 or 2): 0, or -1 with `out` untouched
    // on another channel count.
    int getMixedAudio(int rate, int channels, platform::webrtc::AudioFrame& out);

    // The id of the source the peer holds (1 to 8), or -1.
    std::int64_t sourceIdOf(const std::string& peerId) const;
    int rate() const;
    int blockLength() const;

  private:
    Source* sourceOf(const std::string& peerId);
    void pushSource(Source& source);
    void renderEars();

    mutable std::mutex mutex_;
    platform::webrtc::VoiceEngine* engine_ = nullptr;
    platform::webrtc::VoEExternalMedia* externalMedia_ = nullptr;
    std::unique_ptr<SampleSpatializer> spatializer_;
    std::vector<std::uint64_t> speakerOrder_;
    int blockLength_ = 0;
    std::uint32_t sampleCount_ = 0;
    std::vector<std::unique_ptr<Source>> sources_;
    std::map<std::int64_t, std::string> peers_;
    int rate_ = 0;
    platform::webrtc::RemixResampler resampler_;
    platform::webrtc::AudioFrame output_;
    platform::webrtc::AudioFrame pulled_;
    bool peerSeen_ = false;
    const int mode_;
    msm::Vector<double> silence_;
    msm::Vector<double> converted_;
    msm::Vector<double> left_;
    msm::Vector<double> right_;
};

}  // namespace ombrel
