#pragma once

#include "Media/engine/AudioMixer.h"
#include "platform/audio/AudioDeviceModule.h"
#include "platform/audio/AudioDeviceModuleFactory.h"
#include "platform/audio/AudioDeviceObserver.h"
#include "platform/audio/AudioTransport.h"
#include "platform/webrtc/AudioFrame.h"
#include "platform/webrtc/PeerConnectionFactory.h"
#include "platform/webrtc/RemixResampler.h"

#include <atomic>
#include <memory>
#include <string>

namespace ombrel {

// Stands between the audio device and the voice engine: the device's transport
// and event observer. Captured blocks go straight into the engine's transmit path;
// playout blocks come from the spatial mixer, not from the engine's own mixing,
// and are handed to the echo canceller as its far end.
//
// Takes no lock of its own: the mixer guards what it touches. The owner ends it
// with shutdown() before letting go of it, so that no device thread is inside a
// callback when it is freed. A conference is torn down in this order: close the
// peer connections (Connections::closeAll), shutdown(), free the manager and the
// connection set, then the local stream, then the factory.
class AudioManager final : public platform::audio::AudioTransport,
                           public platform::audio::AudioDeviceObserver,
                           public std::enable_shared_from_this<AudioManager> {
  public:
    // Over the device module of the configured backend.
    static std::shared_ptr<AudioManager> create(
        int mode, const platform::audio::AudioDeviceSettings& settings = {});
    // Over a given device module (tests: the virtual device). Null device: none.
    static std::shared_ptr<AudioManager> create(
        int mode, std::shared_ptr<platform::audio::AudioDeviceModule> device);

    ~AudioManager() override;

    // The engine's factory over this manager's device, so that every peer connection
    // runs on it; null when the engine does not start.
    std::shared_ptr<platform::webrtc::PeerConnectionFactory> createPeerConnectionFactory(
        const platform::webrtc::NetworkSettings& network = {});
    // Becomes the device's transport and observer, then attaches the mixer to the
    // engine; the callbacks run from then on.
    void attachVoiceEngine(platform::webrtc::VoiceEngine* engine);
    // Stops both device streams (waiting for a callback in flight) and leaves the
    // device; the callbacks do nothing from then on. The device can be opened again.
    void shutdown();

    bool setPosition(const std::string& peerId, double azimuth, double position);
    bool setPositionAndGain(const std::string& peerId, double azimuth, double position, float gain);
    bool setGain(const std::string& peerId, float gain);
    void assignPeer(const std::string& peerId, int channel);
    void releasePeer(const std::string& peerId);

    AudioMixer& mixer() { return *mixer_; }
    const std::shared_ptr<platform::audio::AudioDeviceModule>& deviceModule() const {
        return device_;
    }

    // AudioTransport, from the device's threads.
    std::int32_t recordedDataIsAvailable(const std::int16_t* samples, std::size_t samplesPerChannel,
                                         std::size_t bytesPerSample, std::size_t channels,
                                         std::uint32_t sampleRate, std::uint32_t totalDelayMs,
                                         std::int32_t clockDrift, std::uint32_t currentMicLevel,
                                         bool keyPressed, std::uint32_t& newMicLevel) override;
    std::int32_t needMorePlayData(std::size_t samplesPerChannel, std::size_t bytesPerSample,
                                  std::size_t channels, std::uint32_t sampleRate,
                                  std::int16_t* samples, std::size_t& samplesPerChannelOut,
                                  std::int64_t* elapsedTimeMs, std::int64_t* ntpTimeMs) override;

    // AudioDeviceObserver
    void onErrorIsReported(platform::audio::AudioDirection direction) override;
    void onWarningIsReported(platform::audio::AudioDirection direction) override;
    void onDevicesChanged() override {}

    // The engine's 0..255 microphone scale from the device's 0..maximum one.
    static std::uint32_t scaledMicLevel(std::uint32_t current, std::uint32_t& maximum);

  private:
    AudioManager(int mode, std::shared_ptr<platform::audio::AudioDeviceModule> device);
    void analyzeReverseStream();
    void primeReverseStream(int rate, std::size_t channels);

    std::shared_ptr<platform::audio::AudioDeviceModule> device_;
    // Set last by attachVoiceEngine: a callback that sees it finds everything else ready.
    std::atomic<platform::webrtc::VoEBase*> voeBase_{nullptr};
    std::unique_ptr<AudioMixer> mixer_;
    platform::webrtc::AudioProcessing* processing_ = nullptr;
    // Touched only by the playout callback (and by attach before it runs).
    platform::webrtc::AudioFrame frame_;
    platform::webrtc::AudioFrame reverseFrame_;
    platform::webrtc::RemixResampler reverseResampler_;
};

}  // namespace ombrel
