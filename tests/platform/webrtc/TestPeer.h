#pragma once

#include "platform/audio/AudioTransport.h"
#include "platform/audio/SignalGenerator.h"
#include "platform/audio/VirtualAudioDevice.h"
#include "platform/webrtc/PeerConnectionFactory.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ombrel::test {

using namespace std::chrono_literals;

// What the application's audio manager does, reduced to a test's needs: captured
// blocks go through the transmit mixer; playout pulls one channel and keeps what it
// pulled (mono) for the test to inspect.
class PullingTransport final : public platform::audio::AudioTransport {
  public:
    explicit PullingTransport(platform::webrtc::VoiceEngine* engine) : engine_(engine) {}

    std::int32_t recordedDataIsAvailable(const std::int16_t* samples, std::size_t samplesPerChannel,
                                         std::size_t bytesPerSample, std::size_t channels,
                                         std::uint32_t sampleRate, std::uint32_t totalDelayMs,
                                         std::int32_t clockDrift, std::uint32_t currentMicLevel,
                                         bool keyPressed, std::uint32_t& newMicLevel) override;
    std::int32_t needMorePlayData(std::size_t samplesPerChannel, std::size_t bytesPerSample,
                                  std::size_t channels, std::uint32_t sampleRate,
                                  std::int16_t* samples, std::size_t& samplesPerChannelOut,
                                  std::int64_t* elapsedTimeMs, std::int64_t* ntpTimeMs) override;

    void pull(int channel) { channel_ = channel; }
    // The last `count` pulled samples once at least that many arrived after `skip`.
    std::optional<std::vector<std::int16_t>> waitForPulled(std::size_t skip, std::size_t count,
                                                           std::chrono::milliseconds timeout);
    std::size_t pulledCount() const;
    // Waits for the first pulled sample above a tenth of full scale.
    bool waitForSound(std::chrono::milliseconds timeout);
    int failedPulls() const { return failedPulls_.load(); }
    // Pulls the engine filled in by concealment, for packets that did not come in time.
    int concealedPulls() const { return concealedPulls_.load(); }

  private:
    platform::webrtc::VoiceEngine* engine_;
    std::atomic<int> channel_{-1};
    std::atomic<int> failedPulls_{0};
    std::atomic<int> concealedPulls_{0};
    mutable std::mutex mutex_;
    std::condition_variable pulledMore_;
    std::vector<std::int16_t> pulled_;
    bool heardSound_ = false;
    platform::webrtc::AudioFrame frame_;
};

// One side of a call: a virtual device playing a tone into its microphone, a
// factory over it, the local stream and one peer connection that gathers loopback
// candidates only and knows no STUN server.
class TestPeer {
  public:
    explicit TestPeer(double toneHz, double speed = 1.0);
    ~TestPeer();

    struct Offer {
        platform::webrtc::SessionDescription description;
        std::vector<platform::webrtc::IceCandidate> candidates;
    };

    // Creates the offer or answer, sets it as local and waits for ICE gathering.
    Offer createOffer();
    Offer createAnswer();
    // Applies the remote description (waiting for the outcome) and its candidates.
    void applyRemote(const Offer& remote);

    bool waitForStream(std::chrono::milliseconds timeout);
    bool waitForConnected(std::chrono::milliseconds timeout);
    // The channel the observer found, inside OnAddStream, for `remoteSsrc`.
    void expectRemoteSsrc(std::uint32_t ssrc) { expectedSsrc_ = ssrc; }
    int channelFoundOnAddStream() const { return channelOnAddStream_.load(); }

    platform::webrtc::VoiceEngine& voice() { return *factory->GetVoiceEngine(); }

    std::shared_ptr<platform::audio::SignalGenerator> tone;
    std::shared_ptr<platform::audio::VirtualAudioDevice> device;
    std::shared_ptr<platform::webrtc::PeerConnectionFactory> factory;
    std::shared_ptr<PullingTransport> transport;
    std::shared_ptr<platform::webrtc::MediaStream> stream;
    std::shared_ptr<platform::webrtc::PeerConnection> pc;

  private:
    class Observer;
    Offer describeLocal(bool offer);

    std::shared_ptr<Observer> observer_;
    std::atomic<std::uint32_t> expectedSsrc_{0};
    std::atomic<int> channelOnAddStream_{-2};
};

// The first SSRC the SDP text announces ("ssrc:" up to the next blank), 0 for none.
std::uint32_t firstSsrc(const std::string& sdp);

}  // namespace ombrel::test
