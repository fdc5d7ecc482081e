/*
 * Holds whole calls inside one process, with virtual audio devices and loopback networking in
 * place of hardware and a real network. Each participant's microphone plays a tone and its playout
 * lands in a memory sink. The tests pass offer, answer and candidates between the two APIs by
 * hand, then measure how strongly the other's tone reaches each ear. Further tests drive the
 * settings and the bridge directly, with a delegate that records events under a lock because they
 * may arrive on other threads.
 */
#include "Media/api/MediaAPI.h"
#include "Media/engine/AudioManager.h"
#include "Media/engine/Connections.h"
#include "platform/audio/MemorySink.h"
#include "platform/audio/SignalGenerator.h"
#include "platform/audio/VirtualAudioDevice.h"
#include "platform/log/Log.h"
#include "platform/webrtc/StunServer.h"
#include "tests/platform/audio/Goertzel.h"
#include "tests/support/Eventually.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <numbers>
#include <thread>

namespace {

using namespace std::chrono_literals;
namespace audio = platform::audio;
namespace webrtc = platform::webrtc;

using ombrel::testing::eventually;

std::shared_ptr<audio::VirtualAudioDevice> virtualDevice(double toneHz,
                                                         std::shared_ptr<audio::MemorySink> sink) {
    audio::VirtualAudioDeviceSettings settings;
    settings.captureSource =
        std::make_shared<audio::SignalGenerator>(audio::SignalGenerator::tone(toneHz, 0.3));
    settings.playoutSink = std::move(sink);
    settings.playoutDevices = {{"Speaker A", "speaker-a"}, {"Speaker B", ""}};
    return std::make_shared<audio::VirtualAudioDevice>(settings);
}

// Loopback candidates only, no STUN server, a virtual device.
MediaEngineSettings loopback(std::shared_ptr<audio::AudioDeviceModule> device) {
    MediaEngineSettings engine;
    engine.deviceModule = std::move(device);
    // Both settings are needed: clearing the flag admits the loopback interface and the list
    // leaves out the others, so the two ends meet on this machine whatever its real network looks
    // like.
    engine.network.ignoreLoopback = false;
    engine.network.allowedInterfaces = {"lo"};
    return engine;
}

std::shared_ptr<AudioSettings> settingsWithStun(std::string host) {
    auto settings = std::make_shared<AudioSettings>(
        std::make_shared<StunSettings>(std::move(host), webrtc::kDefaultStunPort));
    // Noise suppression would take a steady test tone for noise.
    settings->setNoiseSuppressionEnabled(false);
    return settings;
}

// One participant: a media API over a virtual device whose microphone plays a tone.
struct Participant {
    Participant(const char* user, double toneHz)
        : sink(std::make_shared<audio::MemorySink>()),
          device(virtualDevice(toneHz, sink)),
          api(MediaAPI::create(user, settingsWithStun(""), loopback(device))) {}
    // Stops the media while the device and the sink are still held; the members go only after this
    // body.
    ~Participant() { api->stop(); }

    bool hears(const std::string& peer) {
        // The source appears some time after the connection, so its id is polled; -1 means that
        // the mixer has none for this peer.
        return eventually([&] {
            auto* manager = api->bridge()->audioManager();
            return manager->mixer().sourceIdOf(peer) != -1;
        });
    }
    bool connectedTo(const std::string& peer) {
        // The owner is looked up once and only its state is polled, so the connection must already
        // exist when this is called. Completed counts as well, because ICE may pass through
        // Connected between two polls.
        auto owner = api->bridge()->connections()->findOwner(peer);
        return owner && eventually([&] {
                   auto state = owner->get()->ice_connection_state();
                   return state == webrtc::IceConnectionState::kIceConnectionConnected ||
                          state == webrtc::IceConnectionState::kIceConnectionCompleted;
               });
    }
    // Power of `hz` in the left and right ear over the next second of playout.
    std::pair<double, double> ears(double hz) {
        // The samples are interleaved stereo, so half their number is the frame count. With 96000
        // samples, `from` is 48000 + 4800 = 52800: the first 0.1 s at 48 kHz is skipped and the
        // wait is for frame 100800.
        const std::size_t from = sink->samples().size() / 2 + 4800;  // past the move
        EXPECT_TRUE(sink->waitForFrames(from + 48000, 20s));
        auto ears = ombrel::test::splitStereo(sink->samples(), from);
        return {ombrel::test::goertzelPower(ears.left, hz, 48000.0),
                ombrel::test::goertzelPower(ears.right, hz, 48000.0)};
    }

    // Members are initialised in this order, whatever the constructor lists: the device is built
    // from the sink and the API from the device. Moving one up would pass on a pointer that is not
    // yet set.
    std::shared_ptr<audio::MemorySink> sink;
    std::shared_ptr<audio::VirtualAudioDevice> device;
    std::shared_ptr<MediaAPI> api;
};

// Our own log lines: the media API's and the media glue's.
std::vector<std::string> mediaLines(const platform::log::CaptureSink& sink) {
    std::vector<std::string> lines;
    for (const auto& line : sink.lines()) {
        if (line.tag == MediaAPI::kLogTag || line.tag == "ombrel") {
            lines.push_back(line.text);
        }
    }
    return lines;
}

// The log capture is a member, so it begins before SetUp and outlasts TearDown. The default sinks
// are off only between those two, and must come back on for the tests that follow.
class MediaCall : public testing::Test {
  protected:
    void SetUp() override { platform::log::setDefaultSinksEnabled(false); }
    void TearDown() override { platform::log::setDefaultSinksEnabled(true); }
    platform::log::ScopedCapture log;
};

TEST_F(MediaCall, TwoMediaApisCallEachOtherAndPlaceTheVoice) {
    Participant alice("alice", 700.0);
    Participant bob("bob", 1000.0);
    ASSERT_TRUE(alice.api->bridge() && bob.api->bridge());

    // Each step feeds the next: bob can answer only with the SSRC, description and candidates of
    // this offer, and alice completes the connection with those of his answer.
    auto offer = alice.api->createOfferForPeer("bob", false);
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->description.type(), "offer");
    EXPECT_NE(offer->description.ssrc(), 0u);
    EXPECT_FALSE(offer->candidates.empty());
    auto answer = bob.api->createAnswerForPeer("alice", offer->description.ssrc(),
                                               offer->description, offer->candidates);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->description.type(), "answer");
    EXPECT_FALSE(answer->candidates.empty());
    alice.api->addPeerFromAnswer("bob", answer->description.ssrc(), answer->description,
                                 answer->candidates);

    // Both connections and both mixer sources are awaited before the voice is moved and measured,
    // since until then there may be nothing of bob's to hear.
    ASSERT_TRUE(alice.connectedTo("bob"));
    ASSERT_TRUE(bob.connectedTo("alice"));
    ASSERT_TRUE(alice.hears("bob"));
    ASSERT_TRUE(bob.hears("alice"));
    // The sink fills only while the device plays, and `ears` waits for new frames, so playout is
    // started here unless the engine already did so.
    if (!alice.device->playing()) {
        alice.device->initPlayout();
        alice.device->startPlayout();
    }
    // A positive angle puts bob on the right, a negative one on the left. The power is taken at
    // 1000 Hz, bob's tone; alice's own microphone plays 700 Hz and so cannot pass for him.
    for (double angle : {std::numbers::pi / 2.0, -std::numbers::pi / 2.0}) {
        SCOPED_TRACE(angle);
        alice.api->changePeerPosition("bob", angle, 0.4);
        auto [left, right] = alice.ears(1000.0);
        double near = angle > 0 ? right : left;
        double far = angle > 0 ? left : right;
        // The floor keeps silence from passing: with both ears at zero the comparison alone would
        // tell nothing about the voice.
        EXPECT_GT(near, 1e-4);
        EXPECT_GT(near, 2.0 * far);
    }
    EXPECT_GT(alice.api->getPeerVuMeterLevel("bob"), 0.0);

    // Candidate lines, passwords, keys and SDP bodies stay out of the log.
    auto lines = mediaLines(log.sink());
    // Without any line the loop below would pass without having checked anything.
    EXPECT_FALSE(lines.empty());
    for (const auto& line : lines) {
        for (const char* secret : {"ice-pwd", "ice-ufrag", "fingerprint", "candidate:", "v=0",
                                   "127.0.0.1", "typ host"}) {
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
        }
    }

    // Both checks follow without polling, so the removal must have dropped the connection and the
    // mixer source by the time it returns.
    alice.api->removePeer("bob");
    EXPECT_EQ(alice.api->bridge()->connections()->findOwner("bob"), nullptr);
    EXPECT_EQ(alice.api->bridge()->audioManager()->mixer().sourceIdOf("bob"), -1);
}

TEST_F(MediaCall, ADescriptionTheLibraryRefusesEndsTheWaitAtOnce) {
    Participant alice("alice", 700.0);
    auto offer = alice.api->createOfferForPeer("bob", false);
    ASSERT_TRUE(offer);
    // Leaves only the lines of the attempt for carol, so that the checks for a present and an
    // absent line speak of that attempt alone.
    log.sink().clear();
    // An offer handed over as an answer: the library refuses it, and then has no
    // remote offer to answer.
    SdpDescription wrong("answer", offer->description.sdp());
    EXPECT_FALSE(alice.api->createAnswerForPeer("carol", wrong.ssrc(), wrong, {}));
    EXPECT_TRUE(log.sink().contains("Session description failed for peer : carol type : answer"));
    EXPECT_FALSE(log.sink().contains("Time out during wait"));

    // Nothing is left registered: the next answer for carol is made.
    alice.api->removePeer("carol");
    // Bob made this offer for alice, who files the connection under carol. The name is only her
    // key for it; what the retry needs is a valid offer from a real engine.
    Participant bob("bob", 1000.0);
    auto bobOffer = bob.api->createOfferForPeer("alice", false);
    ASSERT_TRUE(bobOffer);
    EXPECT_TRUE(alice.api->createAnswerForPeer("carol", bobOffer->description.ssrc(),
                                               bobOffer->description, bobOffer->candidates));
}

TEST_F(MediaCall, SettingsAndDevicesAsTheBridgeTakesThem) {
    auto sink = std::make_shared<audio::MemorySink>();
    auto device = virtualDevice(700.0, sink);
    auto settings = settingsWithStun(webrtc::kDefaultStunHost);
    auto api = MediaAPI::create("me", settings, loopback(device));
    ASSERT_TRUE(api->bridge());
    // The settings refer back to the API through a weak pointer, so they do not keep it alive.
    EXPECT_EQ(settings->delegate().lock(), api);

    // Read once at set-up: a later change reaches only media made afterwards.
    settings->stunSettings()->setStunHost("stun.example.org");
    auto configuration = api->bridge()->configuration();
    EXPECT_EQ(configuration.type, webrtc::RTCConfiguration::kAll);
    ASSERT_EQ(configuration.servers.size(), 1u);
    EXPECT_EQ(configuration.servers[0].urls,
              std::vector<std::string>{"stun:stun.l.google.com:19302"});
    EXPECT_TRUE(configuration.servers[0].username.empty());
    EXPECT_TRUE(configuration.servers[0].password.empty());

    EXPECT_EQ(api->getDevicesList(),
              (OmbrelMedia::Devices{{1, "speaker-a"}, {2, "Speaker B"}}));  // no id: the name
    EXPECT_EQ(api->getRecordingDevicesList(), (OmbrelMedia::Devices{{1, "virtual-microphone"}}));
    // The numbers are those of the list above, which starts at 1: 2 picks Speaker B, and 9 is not
    // in it.
    EXPECT_TRUE(api->setPlayoutDevice(2));
    EXPECT_FALSE(api->setPlayoutDevice(9));
    EXPECT_FALSE(api->needSwitchToPstn());
    api->stop();
    EXPECT_EQ(api->bridge(), nullptr);

    // The same device opens again for the next conference, with the settings' new host.
    auto next = MediaAPI::create("me", settings, loopback(device));
    ASSERT_TRUE(next->bridge());
    EXPECT_EQ(next->bridge()->configuration().servers[0].urls,
              std::vector<std::string>{"stun:stun.example.org:19302"});
    next->stop();
}

// What the bridge reports, kept for the test.
class RecordingDelegate final : public OmbrelMediaDelegate {
  public:
    void sessionCreatedForPeer(const std::string& peer, const std::string& type,
                               const std::string&) override {
        record("session " + peer + " " + type);
    }
    void sessionCreationFailedForPeer(const std::string& peer, const std::string& type,
                                      const std::string&) override {
        record("failed " + peer + " " + type);
    }
    void iceCandidateDiscoveredForPeer(const std::string& peer, const std::string&, std::int64_t,
                                       const std::string&) override {
        record("candidate " + peer);
    }
    void iceGatheringCompletedForPeer(const std::string& peer) override {
        record("gathered " + peer);
    }
    // Left out of the record, so that a route change cannot upset the totals.
    void audioRouteChanged(const std::string&) override {}

    bool waitFor(const std::string& event) {
        std::unique_lock lock(mutex_);
        // The predicate is tested before the first sleep, so an event recorded earlier ends the
        // wait at once; otherwise it gives up after 20 s.
        return changed_.wait_for(lock, 20s, [&] { return count(event) > 0; });
    }
    std::size_t countOf(const std::string& event) {
        std::lock_guard lock(mutex_);
        return count(event);
    }
    std::size_t total() {
        std::lock_guard lock(mutex_);
        return events_.size();
    }

  private:
    void record(std::string event) {
        std::lock_guard lock(mutex_);
        events_.push_back(std::move(event));
        changed_.notify_all();
    }
    // Expects the caller to hold `mutex_`. Taking it here would lock up the callers, as the mutex
    // is not recursive.
    std::size_t count(const std::string& event) const {
        return static_cast<std::size_t>(std::count(events_.begin(), events_.end(), event));
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> events_;
};

TEST_F(MediaCall, TheBridgeKeepsOneConnectionPerPeerAndReportsAfterStop) {
    auto device = virtualDevice(700.0, nullptr);
    OmbrelMedia::Platform platform{{}, device, loopback(device).network};
    auto bridge = OmbrelMedia::create("me", settingsWithStun(""), platform);
    ASSERT_TRUE(bridge);
    auto delegate = std::make_shared<RecordingDelegate>();
    bridge->setDelegate(delegate);

    EXPECT_FALSE(bridge->createOfferForPeer("p"));  // no connection: nothing happens
    ASSERT_TRUE(bridge->createConnectionWithPeer("p", false));
    auto first = bridge->connections()->findOwner("p");
    // Asks for a master this time; the refusal must leave the first connection in place, still not
    // a master.
    EXPECT_FALSE(bridge->createConnectionWithPeer("p", true));  // the first stays
    EXPECT_EQ(bridge->connections()->findOwner("p"), first);
    EXPECT_FALSE(first->isMaster());

    // The SSRC is recorded before the description is looked at.
    struct Case {
        std::uint32_t ssrc;
        const char* type;
        const char* sdp;
    };
    // The first case sets the SSRC to 0 and the second to 9, though both are refused. The third
    // has no type and is turned away before the SSRC is stored, so the 9 remains.
    for (Case c :
         {Case{0, "offer", "not a description"}, Case{9, "bogus", "v=0"}, Case{0, "", "v=0"}}) {
        EXPECT_FALSE(bridge->setDescriptionForPeer("p", c.ssrc, c.type, c.sdp)) << c.type;
        EXPECT_EQ(first->ssrc(), c.type[0] ? c.ssrc : 9u) << c.type;
    }
    EXPECT_FALSE(bridge->setDescriptionForPeer("nobody", 1, "offer", "v=0"));
    // The low 32 bits of 2^40 are all zero, so cutting the index down unchecked would turn it into
    // the plausible index 0.
    EXPECT_FALSE(bridge->setCandidateForPeer("p", "0", std::int64_t{1} << 40, "candidate:1"));
    EXPECT_FALSE(bridge->setCandidateForPeer("p", "0", 0, "not a candidate"));
    EXPECT_EQ(delegate->total(), 0u);

    // Stopped: new observers report to nobody, the connection's own still reports.
    bridge->stop();
    // Gathering begins once the created offer is set as the local description, so the wait below
    // also shows that the offer was made, although no session event tells of it.
    ASSERT_TRUE(bridge->createOfferForPeer("p"));
    ASSERT_TRUE(delegate->waitFor("gathered p"));
    EXPECT_GT(delegate->countOf("candidate p"), 0u);
    EXPECT_EQ(delegate->countOf("session p offer"), 0u);

    // Closing releases the connection itself.
    std::weak_ptr<webrtc::PeerConnection> connection = first->get();
    // The test's own reference to the owner must go first, or it would keep the connection alive
    // past the close and the weak pointer would not expire.
    first.reset();
    EXPECT_TRUE(bridge->closeConnectionWithPeer("p"));
    EXPECT_TRUE(connection.expired());
    EXPECT_FALSE(bridge->closeConnectionWithPeer("p"));
}

}  // namespace
