/*
 * Sets up one side of a call for tests and turns the engine's callbacks into blocking waits. The
 * constructor chains virtual device, factory, audio transport and peer connection. Offers and
 * answers then pass through one path that creates the description, sets it locally and collects
 * its candidates, which the other side applies. Observer and waiter objects store each event under
 * a mutex and signal a condition variable, so an event that comes before its wait is not missed.
 * On the audio side, the device's callbacks feed the transmit mixer and store what the chosen
 * channel plays.
 */
#include "tests/platform/webrtc/TestPeer.h"

#include "platform/webrtc/CapturedAudio.h"
#include "platform/webrtc/StunServer.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>

namespace ombrel::test {

namespace webrtc = platform::webrtc;

std::int32_t PullingTransport::recordedDataIsAvailable(
    const std::int16_t* samples, std::size_t samplesPerChannel, std::size_t, std::size_t channels,
    std::uint32_t sampleRate, std::uint32_t totalDelayMs, std::int32_t clockDrift,
    std::uint32_t currentMicLevel, bool keyPressed, std::uint32_t& newMicLevel) {
    webrtc::sendCapturedAudio(*engine_->base()->transmit_mixer(), samples, samplesPerChannel,
                              channels, sampleRate, totalDelayMs, clockDrift, currentMicLevel,
                              keyPressed);
    newMicLevel = 0;
    return 0;
}

// Returns 0 on every path, so a pull that gave nothing shows up only in failedPulls_ and as
// silence in the output.
std::int32_t PullingTransport::needMorePlayData(std::size_t samplesPerChannel, std::size_t,
                                                std::size_t channels, std::uint32_t sampleRate,
                                                std::int16_t* samples,
                                                std::size_t& samplesPerChannelOut,
                                                std::int64_t* elapsedTimeMs,
                                                std::int64_t* ntpTimeMs) {
    samplesPerChannelOut = samplesPerChannel;
    *elapsedTimeMs = -1;
    *ntpTimeMs = -1;
    // Silence goes in before the early returns, so the device never plays what the buffer held
    // before. With 480 samples and 2 channels this clears 960 values.
    std::fill_n(samples, samplesPerChannel * channels, 0);
    int channel = channel_.load();
    if (channel < 0) {
        return 0;
    }
    // A frame of another length counts as failed, because the loop below reads exactly
    // samplesPerChannel samples from it. frame_ is used without the lock, so playout callbacks
    // must not overlap.
    if (engine_->external_media()->GetAudioFrame(channel, int(sampleRate), &frame_) != 0 ||
        frame_.samples_per_channel_ != samplesPerChannel) {
        ++failedPulls_;
        return 0;
    }
    // Concealed frames are counted but still stored and played like the others.
    if (frame_.speech_type_ == platform::webrtc::AudioFrame::kPLC ||
        frame_.speech_type_ == platform::webrtc::AudioFrame::kPLCCNG) {
        ++concealedPulls_;
    }
    {
        std::lock_guard lock(mutex_);
        for (std::size_t i = 0; i < samplesPerChannel; ++i) {
            // Frames are interleaved and only the first channel is kept: for a stereo frame, i = 3
            // reads data_[6]. The value then goes to each output channel, so with two of them
            // samples[6] and samples[7] are written.
            std::int16_t s = frame_.data_[i * frame_.num_channels_];
            pulled_.push_back(s);
            // Once set, the flag stays set, so later calls of waitForSound return at once.
            heardSound_ = heardSound_ || s > 3276 || s < -3276;
            std::fill_n(samples + i * channels, channels, s);
        }
    }
    pulledMore_.notify_all();
    return 0;
}

std::optional<std::vector<std::int16_t>> PullingTransport::waitForPulled(
    std::size_t skip, std::size_t count, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    // pulled_ is never trimmed, so skip counts from the first sample ever pulled and can be taken
    // from pulledCount(). The result is the newest data: with skip 4800, count 480 and 5760
    // samples present on waking, it holds samples 5280 to 5759.
    if (!pulledMore_.wait_for(lock, timeout, [&] { return pulled_.size() >= skip + count; })) {
        return std::nullopt;
    }
    return std::vector<std::int16_t>(pulled_.end() - std::ptrdiff_t(count), pulled_.end());
}

bool PullingTransport::waitForSound(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return pulledMore_.wait_for(lock, timeout, [&] { return heardSound_; });
}

std::size_t PullingTransport::pulledCount() const {
    std::lock_guard lock(mutex_);
    return pulled_.size();
}

// Keeps the latest states and the candidates seen so far. It refers back to the peer, which must
// therefore outlive every callback.
class TestPeer::Observer final : public webrtc::PeerConnectionObserver {
  public:
    explicit Observer(TestPeer& peer) : peer_(peer) {}

    void OnIceCandidate(const webrtc::IceCandidate& candidate) override {
        std::lock_guard lock(mutex_);
        // No notification here: candidates are read only once gathering is complete, and that
        // change wakes the waiter.
        candidates_.push_back(candidate);
    }
    void OnIceGatheringChange(webrtc::IceGatheringState state) override {
        std::lock_guard lock(mutex_);
        gathering_ = state;
        changed_.notify_all();
    }
    void OnIceConnectionChange(webrtc::IceConnectionState state) override {
        std::lock_guard lock(mutex_);
        connection_ = state;
        changed_.notify_all();
    }
    void OnAddStream(const std::string&) override {
        // -1 means the callback ran and the lookup gave no channel, while the peer's initial -2
        // means it has not run. The expected SSRC must be set before the stream is announced.
        int channel = -1;
        peer_.voice().rtp_rtcp()->FindChannelFromSsrc(peer_.expectedSsrc_.load(),
                                                      webrtc::kSsrcReceiving, channel);
        // Stored before streams_ goes up, so a test woken by waitForStream already sees the
        // channel.
        peer_.channelOnAddStream_ = channel;
        std::lock_guard lock(mutex_);
        streams_++;
        changed_.notify_all();
    }

    std::vector<webrtc::IceCandidate> waitForGathering() {
        std::unique_lock lock(mutex_);
        if (!changed_.wait_for(lock, 30s, [&] {
                return gathering_ == webrtc::IceGatheringState::kIceGatheringComplete;
            })) {
            throw std::runtime_error("ICE gathering did not complete");
        }
        // Resetting the state and emptying the list readies the observer for another round. A
        // second local description then needs a new completion event, or the wait throws after 30
        // s.
        gathering_ = webrtc::IceGatheringState::kIceGatheringNew;
        return std::exchange(candidates_, {});
    }
    bool waitForStream(std::chrono::milliseconds timeout) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] { return streams_ > 0; });
    }
    bool waitForConnected(std::chrono::milliseconds timeout) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] {
            // Only the latest state is kept, and either of these two counts as connected.
            return connection_ == webrtc::IceConnectionState::kIceConnectionConnected ||
                   connection_ == webrtc::IceConnectionState::kIceConnectionCompleted;
        });
    }

  private:
    TestPeer& peer_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<webrtc::IceCandidate> candidates_;
    webrtc::IceGatheringState gathering_ = webrtc::IceGatheringState::kIceGatheringNew;
    webrtc::IceConnectionState connection_ = webrtc::IceConnectionState::kIceConnectionNew;
    int streams_ = 0;
};

namespace {

// Waits for one asynchronous outcome of the peer connection.
template <typename Value>
class Outcome {
  public:
    // An empty value means failure and goes with the error text; done_ tells that apart from no
    // answer yet.
    void deliver(std::optional<Value> value, std::string error) {
        std::lock_guard lock(mutex_);
        value_ = std::move(value);
        error_ = std::move(error);
        done_ = true;
        changed_.notify_all();
    }
    Value wait() {
        std::unique_lock lock(mutex_);
        if (!changed_.wait_for(lock, 30s, [&] { return done_; })) {
            throw std::runtime_error("no answer from the peer connection");
        }
        if (!value_) {
            throw std::runtime_error("peer connection failed: " + error_);
        }
        return *value_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<Value> value_;
    std::string error_;
    bool done_ = false;
};

class CreateWaiter final : public webrtc::CreateSessionDescriptionObserver,
                           public Outcome<webrtc::SessionDescription> {
  public:
    void OnSuccess(const webrtc::SessionDescription& d) override { deliver(d, {}); }
    void OnFailure(const std::string& error) override { deliver(std::nullopt, error); }
};

// Setting a description yields no value, so true stands for success; wait() either returns it or
// throws.
class SetWaiter final : public webrtc::SetSessionDescriptionObserver, public Outcome<bool> {
  public:
    void OnSuccess() override { deliver(true, {}); }
    void OnFailure(const std::string& error) override { deliver(std::nullopt, error); }
};

}  // namespace

TestPeer::TestPeer(double toneHz, double speed)
    : tone(std::make_shared<platform::audio::SignalGenerator>(
          platform::audio::SignalGenerator::tone(toneHz, 0.3))) {
    platform::audio::VirtualAudioDeviceSettings settings;
    settings.captureSource = tone;
    settings.speed = speed;
    device = std::make_shared<platform::audio::VirtualAudioDevice>(settings);
    device->init(nullptr);

    webrtc::NetworkSettings network;
    // Loopback has to be let in before the list can narrow gathering to it; the two peers must
    // therefore share a machine.
    network.ignoreLoopback = false;
    network.allowedInterfaces = {"lo"};
    platform::Error error;
    factory = webrtc::PeerConnectionFactory::Create(device, network, &error);
    if (!factory) {
        throw std::runtime_error(error.description);
    }
    transport = std::make_shared<PullingTransport>(factory->GetVoiceEngine());
    device->registerAudioCallback(transport);

    stream = factory->CreateLocalMediaStream("stream_label");
    stream->AddTrack(factory->CreateAudioTrack("audio_label", factory->CreateAudioSource()));
    observer_ = std::make_shared<Observer>(*this);
    webrtc::RTCConfiguration configuration;
    // The tests' STUN setting is empty: no server is contacted.
    configuration.servers.push_back({{webrtc::StunUri("", webrtc::kDefaultStunPort)}, "", ""});
    pc = factory->CreatePeerConnection(configuration, observer_, &error);
    if (!pc || !pc->AddStream(stream)) {
        throw std::runtime_error("cannot create the peer connection: " + error.description);
    }
}

TestPeer::~TestPeer() {
    // The device stops before the connection goes. The explicit reset matters because members are
    // destroyed in reverse order: the atomics that the observer uses would otherwise be gone
    // before pc is released.
    device->stopPlayout();
    device->stopRecording();
    pc.reset();
}

TestPeer::Offer TestPeer::describeLocal(bool offer) {
    auto created = std::make_shared<CreateWaiter>();
    offer ? pc->CreateOffer(created) : pc->CreateAnswer(created);
    auto description = created->wait();
    auto set = std::make_shared<SetWaiter>();
    // A false return is thrown at once, without waiting for the observer.
    if (!pc->SetLocalDescription(set, description)) {
        throw std::runtime_error("local description does not parse");
    }
    set->wait();
    // Setting the local description is what starts gathering. The returned text was made before
    // that, so the candidates travel beside it.
    return {description, observer_->waitForGathering()};
}

TestPeer::Offer TestPeer::createOffer() {
    return describeLocal(true);
}

TestPeer::Offer TestPeer::createAnswer() {
    return describeLocal(false);
}

void TestPeer::applyRemote(const Offer& remote) {
    auto set = std::make_shared<SetWaiter>();
    if (!pc->SetRemoteDescription(set, remote.description)) {
        throw std::runtime_error("remote description does not parse");
    }
    // Candidates can be added only to a connection that has its remote description, so the outcome
    // is awaited first.
    set->wait();
    for (const auto& candidate : remote.candidates) {
        pc->AddIceCandidate(candidate);
    }
}

bool TestPeer::waitForStream(std::chrono::milliseconds timeout) {
    return observer_->waitForStream(timeout);
}

bool TestPeer::waitForConnected(std::chrono::milliseconds timeout) {
    return observer_->waitForConnected(timeout);
}

std::uint32_t firstSsrc(const std::string& sdp) {
    std::istringstream lines(sdp);
    std::string line;
    while (std::getline(lines, line)) {
        auto at = line.find("ssrc:");
        if (at == std::string::npos) {
            continue;
        }
        auto blank = line.find(' ', at);
        if (blank == std::string::npos) {
            continue;
        }
        // For "a=ssrc:1234 cname:x", at is 2 and blank is 11, so the 4 characters from position 7
        // are read. Text without leading digits gives 0 and the search goes on. An "ssrc-group:"
        // line never gets here, as it lacks "ssrc:".
        auto value = std::strtoull(line.substr(at + 5, blank - at - 5).c_str(), nullptr, 10);
        if (value != 0) {
            return static_cast<std::uint32_t>(value);
        }
    }
    return 0;
}

}  // namespace ombrel::test
