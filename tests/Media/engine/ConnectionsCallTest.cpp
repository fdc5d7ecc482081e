/*
 * A client's audio manager, peer connection factory and connection set are driven in calls with
 * test peers inside one process. Conference builds these parts and tears them down in a fixed
 * order; its call() carries one offer and answer through, with ClientObserver and OfferWaiter
 * turning the engine's callbacks into waits. The tests then measure tones: the microphone as the
 * remote side receives it, and a peer as the virtual speaker plays it. Other checks cover codec
 * quality, the closing of one peer during a call, and device lists. Streams arrive after call()
 * returns, so tests wait for them before relying on the audio.
 */
#include "Media/engine/AudioManager.h"
#include "Media/engine/Connections.h"
#include "Media/engine/InternalSetSessionDescriptionObserver.h"
#include "Media/sdp/SsrcText.h"
#include "platform/audio/MemorySink.h"
#include "platform/audio/SignalGenerator.h"
#include "platform/audio/VirtualAudioDevice.h"
#include "platform/log/Log.h"
#include "platform/webrtc/StunServer.h"
#include "tests/platform/audio/Goertzel.h"
#include "tests/platform/webrtc/TestPeer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <numbers>
#include <span>

namespace ombrel::test {
namespace {

namespace audio = platform::audio;
namespace webrtc = platform::webrtc;

// Differs from the 440, 1000 and 1500 Hz of the test peers, so power at this frequency tells the
// client's microphone from their voices.
constexpr double kMicrophoneHz = 700.0;

// What the bridge's connection observer does with a peer connection's news: a
// stream added goes to the connection set; candidates are kept for the other side.
class ClientObserver final : public webrtc::PeerConnectionObserver {
  public:
    // Holds the connection set by reference, so the set must outlive any callback that reports a
    // stream.
    ClientObserver(std::string peerId, Connections& connections)
        : peerId_(std::move(peerId)), connections_(connections) {}

    void OnAddStream(const std::string&) override {
        // Told before the count goes up, so once waitForStream() returns true the connection set
        // has handled the stream. The call is made without the lock, which keeps foreign code from
        // running under it.
        connections_.onStreamAdded(peerId_);
        std::lock_guard lock(mutex_);
        ++streams_;
        changed_.notify_all();
    }
    void OnIceCandidate(const webrtc::IceCandidate& candidate) override {
        std::lock_guard lock(mutex_);
        // Nobody is woken here, because the waiter is interested in the end of gathering and not
        // in single candidates.
        candidates_.push_back(candidate);
    }
    void OnIceGatheringChange(webrtc::IceGatheringState state) override {
        std::lock_guard lock(mutex_);
        // Follows the latest state, so it goes back to false if gathering starts again.
        complete_ = state == webrtc::IceGatheringState::kIceGatheringComplete;
        changed_.notify_all();
    }
    std::vector<webrtc::IceCandidate> waitForCandidates() {
        std::unique_lock lock(mutex_);
        // After 10 s without completion the candidates found so far are returned, which may be
        // none. The result is a copy made under the lock.
        changed_.wait_for(lock, 10s, [&] { return complete_; });
        return candidates_;
    }
    bool waitForStream() {
        std::unique_lock lock(mutex_);
        // The count is checked before sleeping, so a stream that came earlier is not missed. False
        // means that 20 s went by.
        return changed_.wait_for(lock, 20s, [&] { return streams_ > 0; });
    }

  private:
    std::string peerId_;
    Connections& connections_;
    // Guards the candidates, the completion flag and the stream count, which callbacks write while
    // the test waits.
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<webrtc::IceCandidate> candidates_;
    bool complete_ = false;
    int streams_ = 0;
};

class OfferWaiter final : public webrtc::CreateSessionDescriptionObserver {
  public:
    void OnSuccess(const webrtc::SessionDescription& d) override {
        std::lock_guard lock(mutex_);
        description_ = d;
        changed_.notify_all();
    }
    // A failure wakes nobody: wait() runs to its 10 s limit and returns an empty optional.
    void OnFailure(const std::string&) override {}
    std::optional<webrtc::SessionDescription> wait() {
        std::unique_lock lock(mutex_);
        // The predicate also covers a description that was delivered before wait() was called.
        changed_.wait_for(lock, 10s, [&] { return description_.has_value(); });
        return description_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<webrtc::SessionDescription> description_;
};

// The client's side of a conference, set up in the bridge's order: audio manager,
// factory over its device, voice engine attached, connection set, local stream.
struct Conference {
    explicit Conference(std::shared_ptr<audio::VirtualAudioDevice> device) {
        manager = AudioManager::create(1, device);
        webrtc::NetworkSettings network;
        // Both ends are in this process, so loopback has to be allowed; it is also the one
        // interface named.
        network.ignoreLoopback = false;
        network.allowedInterfaces = {"lo"};
        factory = manager->createPeerConnectionFactory(network);
        // A constructor can't hold a fatal assertion, so it throws. The destructor doesn't run
        // then, and the members built so far release themselves.
        if (!factory) {
            throw std::runtime_error("no factory");
        }
        // The voice engine comes from the factory, so the manager and the connection set depend on
        // the factory staying alive.
        manager->attachVoiceEngine(factory->GetVoiceEngine());
        connections = std::make_unique<Connections>(factory->GetVoiceEngine());
        connections->setAudioManager(manager);
        // Noise suppression would take a steady test tone for noise.
        connections->setAudioOptions(false, false, 1, true, 1);
        // One local stream with one microphone track is made here, and call() adds it to each
        // connection.
        stream = factory->CreateLocalMediaStream("stream_label");
        stream->AddTrack(factory->CreateAudioTrack("audio_label", factory->CreateAudioSource()));
    }

    // Teardown in the order that lets a second conference open the device again.
    ~Conference() {
        // Connections close while the manager and the engine still work. The resets are explicit
        // because members are destroyed in reverse order of declaration, which would release the
        // factory before the manager.
        connections->closeAll();
        manager->shutdown();
        connections.reset();
        manager.reset();
        observers.clear();
        stream.reset();  // the engine's objects go before the factory's threads
        factory.reset();
    }

    // Offers to the remote side, applies its answer; the stream then arrives.
    std::shared_ptr<ClientObserver> call(const std::string& peerId, bool master, TestPeer& remote) {
        auto observer = std::make_shared<ClientObserver>(peerId, *connections);
        // Kept for the life of the conference, whatever the caller does with the returned pointer.
        observers.push_back(observer);
        webrtc::RTCConfiguration configuration;
        configuration.servers.push_back({{webrtc::StunUri("", webrtc::kDefaultStunPort)}, "", ""});
        auto pc = factory->CreatePeerConnection(configuration, observer);
        EXPECT_TRUE(pc && pc->AddStream(stream));
        // Registered before negotiation, so the peer is already in the set when the observer
        // reports a stream for it.
        connections->addPeer(peerId, std::make_shared<ConnectionOwner>(pc, master));

        auto created = std::make_shared<OfferWaiter>();
        pc->CreateOffer(created);
        auto offer = created->wait();
        EXPECT_TRUE(offer);
        // Setting the local description is what starts the gathering, so waiting for candidates
        // makes sense only after it. The remote side then gets offer and candidates together, with
        // nothing trickling in later.
        pc->SetLocalDescription(std::make_shared<InternalSetSessionDescriptionObserver>(), *offer);
        remote.applyRemote({*offer, observer->waitForCandidates()});
        auto answer = remote.createAnswer();
        // Recorded before the remote description is applied, since applying it is what brings the
        // stream callback.
        connections->setSsrc(peerId, SsrcText::firstSsrc(answer.description.sdp));
        pc->SetRemoteDescription(std::make_shared<InternalSetSessionDescriptionObserver>(),
                                 answer.description);
        // Candidates go in after the remote description, because WebRTC can't use them without
        // one.
        for (const auto& candidate : answer.candidates) {
            pc->AddIceCandidate(candidate);
        }
        // This is the client's own offer, filed by the peer that received it. Its first SSRC is
        // the one under which that peer receives the microphone.
        remoteOffers[peerId] = *offer;
        return observer;
    }

    std::shared_ptr<AudioManager> manager;
    std::shared_ptr<webrtc::PeerConnectionFactory> factory;
    std::unique_ptr<Connections> connections;
    std::shared_ptr<webrtc::MediaStream> stream;
    std::vector<std::shared_ptr<ClientObserver>> observers;
    std::map<std::string, webrtc::SessionDescription> remoteOffers;
};

std::shared_ptr<audio::VirtualAudioDevice> clientDevice(std::shared_ptr<audio::MemorySink> sink) {
    audio::VirtualAudioDeviceSettings settings;
    // The microphone is a steady tone, so a gap in the sound shows up as a loss of power.
    settings.captureSource =
        std::make_shared<audio::SignalGenerator>(audio::SignalGenerator::tone(kMicrophoneHz, 0.3));
    settings.playoutSink = std::move(sink);
    // Two entries in a known order; the device list test expects them back as indexes 1 and 2.
    settings.playoutDevices = {{"Speaker A", "speaker-a"}, {"Speaker B", ""}};
    auto device = std::make_shared<audio::VirtualAudioDevice>(settings);
    device->init(nullptr);
    return device;
}

class ConferenceCall : public ::testing::Test {
  protected:
    void SetUp() override { platform::log::setDefaultSinksEnabled(false); }
    void TearDown() override { platform::log::setDefaultSinksEnabled(true); }
};

TEST_F(ConferenceCall, MasterSendsTheMicrophoneAndAPeerIsHeardOnTheRight) {
    auto sink = std::make_shared<audio::MemorySink>();
    auto device = clientDevice(sink);
    // Each peer speaks at its own frequency, so one voice can be measured within a mix.
    TestPeer server(440.0);
    TestPeer alice(1000.0);
    {
        // The inner scope destroys this conference before the second one opens the same device.
        Conference conference(device);
        EXPECT_FALSE(conference.connections->setCodecQuality(3));  // no master yet: dropped
        auto master = conference.call("me", true, server);
        EXPECT_TRUE(conference.connections->setCodecQuality(4));  // kept for the first setting
        auto peer = conference.call("alice", false, alice);
        // The codec and source checks below depend on the streams having been reported to the
        // connection set.
        ASSERT_TRUE(master->waitForStream());
        ASSERT_TRUE(peer->waitForStream());

        // The master's channel only sends, with opus at the quality's rate; it has no source.
        EXPECT_TRUE(conference.connections->codecSet());
        auto owner = conference.connections->findOwner("me");
        // Quality 4, chosen before the stream came, shows up as 32000 bit/s.
        EXPECT_EQ(owner->sendCodec().rate, 32000);
        EXPECT_STREQ(owner->sendCodec().plname, "opus");
        EXPECT_EQ(conference.manager->mixer().sourceIdOf("me"), -1);
        // A refused quality returns false and leaves the earlier 4 in force.
        EXPECT_FALSE(conference.connections->setCodecQuality(0));
        EXPECT_EQ(conference.connections->codecQuality(), 4);
        EXPECT_TRUE(conference.connections->setCodecQuality(2));
        webrtc::CodecInst applied;
        // Asks the engine itself instead of the owner's record, to show that quality 2 reached the
        // live channel as 16000 bit/s.
        ASSERT_EQ(
            conference.factory->GetVoiceEngine()->codec()->GetSendCodec(owner->channel(), applied),
            0);
        EXPECT_EQ(applied.rate, 16000);

        // The server hears the client's microphone through the transmit path.
        int serverChannel = -1;
        // The server's receiving channel is found by the SSRC in the client's offer to it; pulling
        // that channel then stands in for playout on the server's side.
        server.voice().rtp_rtcp()->FindChannelFromSsrc(
            SsrcText::firstSsrc(conference.remoteOffers["me"].sdp), webrtc::kSsrcReceiving,
            serverChannel);
        server.transport->pull(serverChannel);
        ASSERT_TRUE(server.transport->waitForSound(20s));
        // Skips 12000 samples after the first sound, a quarter of a second at 48 kHz, and measures
        // the next 12000.
        auto heard =
            server.transport->waitForPulled(server.transport->pulledCount() + 12000, 12000, 15s);
        ASSERT_TRUE(heard);
        EXPECT_GT(goertzelPower(*heard, kMicrophoneHz, 48000.0), 0.001);

        // Alice, placed at the listener's right, comes out of the right ear louder.
        EXPECT_EQ(conference.manager->mixer().sourceIdOf("alice"), 1);
        conference.manager->setPosition("alice", std::numbers::pi / 2.0, 0.4);
        // Playout may already be running; if not, it has to be initialised before it is started.
        if (!device->playing()) {
            device->initPlayout();
            device->startPlayout();
        }
        // The sink holds interleaved stereo, so half the samples is the number of frames: 96000
        // samples are 48000 frames. Counting from here leaves earlier sound, from before alice was
        // placed, out of the measurement.
        const std::size_t from = sink->samples().size() / 2;
        ASSERT_TRUE(sink->waitForFrames(from + 48000, 20s));
        auto ears = splitStereo(sink->samples(), from);
        double r = goertzelPower(ears.right, 1000.0, 48000.0);
        double l = goertzelPower(ears.left, 1000.0, 48000.0);
        EXPECT_GT(r, 1e-4);
        // Twice the power is about 3 dB, a check of the side rather than of the exact level.
        EXPECT_GT(r, 2.0 * l);
        EXPECT_GT(conference.connections->peerVuMeter("alice"), 1000);
        // Bob was never called, and an unknown peer gives -1 instead of a level of zero.
        EXPECT_EQ(conference.connections->peerVuMeter("bob"), -1);

        // Closing frees alice's source.
        EXPECT_TRUE(conference.connections->closeConnection("alice"));
        EXPECT_EQ(conference.manager->mixer().sourceIdOf("alice"), -1);
        EXPECT_FALSE(conference.connections->closeConnection("alice"));
    }
    // A second conference opens the same device again.
    Conference again(device);
    // These succeed only if the first conference let go of the device.
    EXPECT_TRUE(device->initPlayout());
    EXPECT_TRUE(device->startPlayout());
    // The wait is for 4800 new frames, a tenth of a second, so sound left by the first conference
    // can't satisfy it.
    const std::size_t before = sink->samples().size() / 2;
    EXPECT_TRUE(sink->waitForFrames(before + 4800, 10s));
}

// The channel of `remote` that receives the client's microphone over `peerId`'s
// connection, pulled by its playout from now on.
void listenToClient(Conference& conference, const std::string& peerId, TestPeer& remote) {
    // call() must have run for this peer: looking up an unknown id in the map would insert an
    // empty offer, with no SSRC of the client to find.
    int channel = -1;
    remote.voice().rtp_rtcp()->FindChannelFromSsrc(
        SsrcText::firstSsrc(conference.remoteOffers[peerId].sdp), webrtc::kSsrcReceiving, channel);
    remote.transport->pull(channel);
}

// Alice and Bob receive the microphone from one shared encoding. Alice leaves in the
// middle of the call: Bob goes on hearing it, every 10 ms of it, nothing concealed.
TEST_F(ConferenceCall, AVoiceThatLeavesLeavesTheOthersHearingWithoutAGap) {
    auto device = clientDevice(std::make_shared<audio::MemorySink>());
    TestPeer server(440.0);
    TestPeer alice(1000.0);
    TestPeer bob(1500.0);
    Conference conference(device);
    // The master comes first, then both peers, each receiving the same local stream over a
    // connection of its own.
    auto master = conference.call("me", true, server);
    auto withAlice = conference.call("alice", false, alice);
    auto withBob = conference.call("bob", false, bob);
    ASSERT_TRUE(master->waitForStream());
    ASSERT_TRUE(withAlice->waitForStream());
    ASSERT_TRUE(withBob->waitForStream());
    listenToClient(conference, "alice", alice);
    listenToClient(conference, "bob", bob);
    ASSERT_TRUE(alice.transport->waitForSound(20s));
    ASSERT_TRUE(bob.transport->waitForSound(20s));
    // Past the jitter buffer's first adjustments.
    ASSERT_TRUE(bob.transport->waitForPulled(bob.transport->pulledCount() + 48000, 1, 10s));

    // Both marks are taken before Alice leaves, so the window covers the moment of her leaving and
    // the concealment count covers everything after it.
    const int concealed = bob.transport->concealedPulls();
    const std::size_t from = bob.transport->pulledCount();
    EXPECT_TRUE(conference.connections->closeConnection("alice"));
    auto heard = bob.transport->waitForPulled(from, 96000, 15s);
    ASSERT_TRUE(heard);
    // 10 ms at 48 kHz, in which 700 Hz makes exactly 7 cycles. Whole cycles keep the power steady
    // from block to block, wherever in the tone a block begins.
    constexpr std::size_t kBlock = 480;
    std::vector<double> powers;
    // 96000 samples give 200 blocks; a last block shorter than 480 would be left out.
    for (std::size_t at = 0; at + kBlock <= heard->size(); at += kBlock) {
        powers.push_back(
            goertzelPower(std::span(heard->data() + at, kBlock), kMicrophoneHz, 48000.0));
    }
    std::vector<double> sorted = powers;
    std::sort(sorted.begin(), sorted.end());
    // With 200 blocks this is element 100 in order. A few quiet blocks hardly move it, so it
    // serves as the normal level whatever the absolute loudness.
    const double median = sorted[sorted.size() / 2];
    EXPECT_GT(median, 1e-4);
    // The quietest block may fall to a quarter of the median, about 6 dB. The check on the median
    // before it rules out a call that was silent throughout.
    EXPECT_GT(sorted.front(), median / 4) << "a block of the microphone went quiet";
    // Catches a gap that concealment filled with something close to the tone, which the power
    // check could miss.
    EXPECT_EQ(bob.transport->concealedPulls(), concealed);
}

TEST_F(ConferenceCall, DeviceListsLeaveTheDefaultEntryOut) {
    auto sink = std::make_shared<audio::MemorySink>();
    auto device = clientDevice(sink);
    Conference conference(device);
    std::vector<AudioDevice> playout;
    ASSERT_EQ(conference.connections->playoutDevices(playout), 0);
    // The two devices come back numbered 1 and 2, leaving 0 to the default entry. These are the
    // numbers that setPlayoutDevice() takes, so 2 is accepted and 9 is refused.
    ASSERT_EQ(playout.size(), 2u);
    EXPECT_EQ(playout[0].index, 1);
    EXPECT_STREQ(playout[0].name, "Speaker A");
    EXPECT_STREQ(playout[0].uniqueId, "speaker-a");
    EXPECT_EQ(playout[1].index, 2);
    EXPECT_STREQ(playout[1].uniqueId, "");
    EXPECT_EQ(conference.connections->setPlayoutDevice(2), 0);
    EXPECT_EQ(conference.connections->setPlayoutDevice(9), -1);

    std::vector<AudioDevice> recording;
    EXPECT_EQ(conference.connections->recordingDevices(recording), 0);
    EXPECT_EQ(recording.size(), 1u);

    // With every device unplugged the list call fails with -1, rather than succeeding with an
    // empty list.
    device->plugDevices({}, {});
    std::vector<AudioDevice> none;
    EXPECT_EQ(conference.connections->playoutDevices(none), -1);
    EXPECT_TRUE(none.empty());

    // Without a master connection, mute and the local level are refused.
    platform::log::ScopedCapture log;
    // This test never makes a call, so there is no master. The capture is opened first so that it
    // sees the message logged by the refusal.
    conference.connections->setMute(true);
    EXPECT_EQ(conference.connections->localVuMeter(), -1);
    EXPECT_TRUE(log.sink().contains("Unable to Find Master Peer"));
}

}  // namespace
}  // namespace ombrel::test
