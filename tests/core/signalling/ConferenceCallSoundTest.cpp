// A conference call with real audio through the domain layer: two client cores log
// in to the stand-in, whose conferences answer master offers with an engine of
// their own; alice creates a conference and joins it, bob joins from the
// invitation's activity, and each hears the other through the media engine over a
// virtual sound card of their own, from where the window put them.
#include "Media/api/MediaAPI.h"
#include "Media/bridge/OmbrelMedia.h"
#include "Media/engine/AudioSettings.h"
#include "Media/engine/Connections.h"
#include "Media/spatial/EarTables.h"
#include "Media/spatial/SpectralBinauralContext.h"
#include "core/model/ConferenceMediaFactory.h"
#include "core/services/AudioService.h"
#include "platform/audio/MemorySink.h"
#include "platform/audio/SignalGenerator.h"
#include "platform/audio/VirtualAudioDevice.h"
#include "platform/runloop/MainQueue.h"
#include "server/media/EngineMediaMaker.h"
#include "tests/core/signalling/TwoCoresFixture.h"
#include "tests/platform/audio/Goertzel.h"
#include "tests/platform/audio/SpeakerWindow.h"
#include "tests/support/Gate.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <numbers>

namespace ombrel::testing {
namespace {

using namespace std::chrono_literals;
namespace audio = platform::audio;
namespace webrtc = platform::webrtc;

constexpr double kPi = std::numbers::pi;
constexpr std::uint32_t kRate = 48000;
// Bin centres of the mixer's 1024-point transform, where the ear model's level and
// delay are exact; at both a whole head's delay is less than half a period.
constexpr int kAliceBin = 8;
constexpr int kBobBin = 10;
constexpr double kDistance = 0.4;
constexpr double kSettleSeconds = 1.0;
constexpr double kWindowSeconds = 1.28;

double binHz(int bin) {
    return bin * static_cast<double>(kRate) / 1024.0;
}

// The media API, with its answers held at a gate, so that the test sees an answer
// under way and runs a main-queue job before it can go out; everything else goes
// straight to the media API.
class GatedAnswerMedia final : public ConferenceMedia {
  public:
    GatedAnswerMedia(std::shared_ptr<ConferenceMedia> media, std::shared_ptr<Gate> gate)
        : media_(std::move(media)), gate_(std::move(gate)) {}

    std::optional<SdpMessage> createAnswerForPeer(
        const std::string& peerId, std::int64_t ssrc, const SdpDescription& offer,
        const std::vector<SdpCandidate>& candidates) override {
        gate_->pass();
        return media_->createAnswerForPeer(peerId, ssrc, offer, candidates);
    }

    void stop() override { media_->stop(); }
    std::optional<SdpMessage> createOfferForPeer(const std::string& peerId,
                                                 bool isMaster) override {
        return media_->createOfferForPeer(peerId, isMaster);
    }
    void addPeerFromAnswer(const std::string& peerId, std::int64_t ssrc,
                           const SdpDescription& answer,
                           const std::vector<SdpCandidate>& candidates) override {
        media_->addPeerFromAnswer(peerId, ssrc, answer, candidates);
    }
    void removePeer(const std::string& peerId) override { media_->removePeer(peerId); }
    void changePeerPosition(const std::string& peerId, double angle, double distance) override {
        media_->changePeerPosition(peerId, angle, distance);
    }
    void changePeerPosition(const std::string& peerId, double angle, double distance,
                            float gain) override {
        media_->changePeerPosition(peerId, angle, distance, gain);
    }
    void changeGain(float gain, const std::string& peerId) override {
        media_->changeGain(gain, peerId);
    }
    void muteRecording() override { media_->muteRecording(); }
    void unmuteRecording() override { media_->unmuteRecording(); }
    double getLocalVuMeterLevel() override { return media_->getLocalVuMeterLevel(); }
    double getPeerVuMeterLevel(const std::string& peerId) override {
        return media_->getPeerVuMeterLevel(peerId);
    }
    void updateQuality(std::int32_t quality) override { media_->updateQuality(quality); }
    Devices getDevicesList() override { return media_->getDevicesList(); }
    Devices getRecordingDevicesList() override { return media_->getRecordingDevicesList(); }
    bool setPlayoutDevice(std::int32_t index) override { return media_->setPlayoutDevice(index); }
    bool setRecordingDevice(std::int32_t index) override {
        return media_->setRecordingDevice(index);
    }
    bool needSwitchToPstn() override { return media_->needSwitchToPstn(); }

  private:
    const std::shared_ptr<ConferenceMedia> media_;
    const std::shared_ptr<Gate> gate_;
};

// One user's sound card and the media of that user's conferences over it: the
// media API, as the start-up makes it over the core's engine settings, with
// loopback candidates only. Keeps the last media made, for the test to look at its
// master connection.
class SoundCardMedia final : public ConferenceMediaFactory {
  public:
    SoundCardMedia(int toneBin, std::shared_ptr<Gate> gate) : gate_(std::move(gate)) {
        audio::VirtualAudioDeviceSettings deviceSettings;
        deviceSettings.sampleRate = kRate;
        deviceSettings.playoutSink = speaker;
        deviceSettings.captureSource = std::make_shared<audio::SignalGenerator>(
            audio::SignalGenerator::tone(binHz(toneBin), 0.25));
        device = std::make_shared<audio::VirtualAudioDevice>(deviceSettings);
        engine_.deviceModule = device;
        engine_.network.ignoreLoopback = false;
        engine_.network.allowedInterfaces = {"lo"};
    }

    std::shared_ptr<ConferenceMedia> makeMedia(
        const std::string& localUserId, const std::shared_ptr<AudioSettings>& settings) override {
        auto media = MediaAPI::create(localUserId, settings, engine_);
        {
            std::lock_guard lock(mutex_);
            last_ = media;
        }
        if (!gate_) {
            return media;
        }
        return std::make_shared<GatedAnswerMedia>(media, gate_);
    }

    // Whether the master connection of the last media is connected on this side.
    bool masterConnected() {
        std::shared_ptr<MediaAPI> media;
        {
            std::lock_guard lock(mutex_);
            media = last_;
        }
        auto* bridge = media ? media->bridge() : nullptr;
        auto owner = bridge ? bridge->connections()->findOwner(media->localUser()) : nullptr;
        if (!owner) {
            return false;
        }
        auto state = owner->get()->ice_connection_state();
        return state == webrtc::IceConnectionState::kIceConnectionConnected ||
               state == webrtc::IceConnectionState::kIceConnectionCompleted;
    }

    void startSpeaker() {
        if (!device->playing()) {
            device->initPlayout();
            device->startPlayout();
        }
    }

    // The next window of what the speaker plays, after a settling time that lets a
    // change of position cross-fade and the jitter buffer steady itself.
    ombrel::test::StereoChannels listen(double settleSeconds = kSettleSeconds) {
        return ombrel::test::nextSpeakerWindow(*speaker, kRate, settleSeconds, kWindowSeconds);
    }

    std::shared_ptr<audio::MemorySink> speaker = std::make_shared<audio::MemorySink>();
    std::shared_ptr<audio::VirtualAudioDevice> device;

  private:
    const std::shared_ptr<Gate> gate_;
    MediaEngineSettings engine_;
    std::mutex mutex_;  // guards last_
    std::shared_ptr<MediaAPI> last_;
};

double power(const std::vector<std::int16_t>& ear, int bin) {
    return ombrel::test::goertzelPower(ear, binHz(bin), kRate);
}

double decibels(double ratio) {
    return 10.0 * std::log10(ratio);
}

class ConferenceCallSound : public TwoCoresFixture {
  protected:
    ConferenceCallSound() {
        serverMedia = std::make_shared<ombrel::server::EngineMediaMaker>();
        // Both cores reckon the server's clock from their log-ins, as the client does.
        bindFixedServerClock = false;
        bobServerClock = nullptr;
        // The stand-in's engine answers a master offer within its own time-outs.
        sessionSettings.responseTimeout = 25s;
    }

    void giveMedia(Client& client) override {
        client.core->registerInstance<ConferenceMediaFactory>(&client == &alice ? aliceCard
                                                                                : bobCard);
    }

    void SetUp() override {
        TwoCoresFixture::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        for (Client* client : {&alice, &bob}) {
            // No STUN server; noise suppression would take a steady tone for noise.
            auto settings = std::make_shared<AudioSettings>(std::make_shared<StunSettings>("", 0));
            settings->setNoiseSuppressionEnabled(false);
            client->object<AudioService>()->setCurrentSettings(settings);
        }
    }
    void TearDown() override {
        // A test that stopped early leaves no answer waiting for it.
        gate->open();
        TwoCoresFixture::TearDown();
    }

    bool masterConnectedOnTheServer(Conference& conference, const Client& client) {
        return runUntil(
            [&] {
                return server().masterConnectionState(wireIdOf(conference), client.wireId()) ==
                       ombrel::server::MasterConnectionState::Connected;
            },
            20s);
    }

    // `card` hears the tone of `bin` at all.
    bool hears(SoundCardMedia& card, int bin) {
        card.startSpeaker();
        return runUntil(
            [&] {
                auto ears = card.listen(0.0);
                return power(ears.left, bin) + power(ears.right, bin) > 1e-4;
            },
            30s);
    }

    std::shared_ptr<Gate> gate = std::make_shared<Gate>();
    std::shared_ptr<SoundCardMedia> aliceCard = std::make_shared<SoundCardMedia>(kAliceBin, gate);
    std::shared_ptr<SoundCardMedia> bobCard = std::make_shared<SoundCardMedia>(kBobBin, nullptr);
};

TEST_F(ConferenceCallSound, EachHearsTheOtherFromWhereTheWindowPutThem) {
    // Alice's conference, with bob pending in it; the window places him at once.
    auto conference = createConference(alice, {kBobId}, Guests::Pending);
    ASSERT_TRUE(conference);
    const std::string id = idOf(*conference);
    auto bobInAlices = conference->userWithId(bob.id());
    ASSERT_TRUE(bobInAlices);
    EXPECT_NE(bobInAlices->status(), ConferenceUserStatus::kOnAir);
    bobInAlices->updatePosition(kPi / 2.0, kDistance);

    auto join = std::make_shared<JoinConferenceRequest>();
    join->conference = conference;
    dispatch(alice, join);
    ASSERT_TRUE(answered(alice, 1, 40s));
    ASSERT_TRUE(alice.delegate->last().succeeded()) << alice.delegate->last().error->description;

    // Bob joins from the activity his activity manager made of the invitation.
    ASSERT_TRUE(runUntil([&] { return bob.conference(id) && bob.activity(id); }));
    auto bobs = bob.conference(id);
    bob.activity(id)->switchInto(bob.delegate);

    // Bob, the later joiner, offers to alice. Her answer is under way on her
    // signalling queue, while a job on the main queue runs before it goes out.
    ASSERT_TRUE(runUntil([&] { return gate->reached(); }, 40s))
        << "alice's answer to bob's offer never started";
    EXPECT_EQ(server().journal().entriesOfKind(kOffersKind).size(), 1u);
    bool jobRan = false;
    std::size_t answersWhenTheJobRan = 99;
    platform::MainQueue::main()->post([&] {
        answersWhenTheJobRan = server().journal().entriesOfKind(kAnswerKind).size();
        jobRan = true;
        gate->open();
    });
    ASSERT_TRUE(runUntil([&] { return jobRan; }));
    EXPECT_EQ(answersWhenTheJobRan, 0u);
    ASSERT_TRUE(answered(bob, 1, 40s));
    ASSERT_TRUE(bob.delegate->last().succeeded()) << bob.delegate->last().error->description;
    ASSERT_TRUE(
        runUntil([&] { return !server().journal().entriesOfKind(kAnswerKind).empty(); }, 30s));

    // Alice put bob on the air with his offer, bob applied her answer; he places her.
    ASSERT_TRUE(runUntil(
        [&] {
            return statusOf(*conference, bob) == ConferenceUserStatus::kOnAir &&
                   statusOf(*bobs, alice) == ConferenceUserStatus::kOnAir;
        },
        30s));
    bobs->userWithId(alice.id())->updatePosition(-kPi / 2.0, kDistance);

    EXPECT_TRUE(runUntil([&] { return aliceCard->masterConnected(); }, 20s));
    EXPECT_TRUE(runUntil([&] { return bobCard->masterConnected(); }, 20s));
    EXPECT_TRUE(masterConnectedOnTheServer(*conference, alice));
    EXPECT_TRUE(masterConnectedOnTheServer(*conference, bob));

    ASSERT_TRUE(hears(*aliceCard, kBobBin)) << "bob's voice never reached alice's speaker";
    ASSERT_TRUE(hears(*bobCard, kAliceBin)) << "alice's voice never reached bob's speaker";

    msm::SpectralBinauralContext ear(480, 1024, 512, msm::AtmosphericAbsorption::kISO, kRate, 20.0,
                                     1.0, 50.0);
    msm::loadEarData(ear);
    // How much louder, and how much earlier, the tone of `bin` is in the `near` ear
    // than in the other.
    struct Placement {
        double louderDb;
        double earlierUs;
    };
    enum class Ear { Left, Right };
    auto heard = [](SoundCardMedia& card, int bin, Ear near) {
        auto ears = card.listen();
        const auto& nearEar = near == Ear::Right ? ears.right : ears.left;
        const auto& farEar = near == Ear::Right ? ears.left : ears.right;
        return Placement{decibels(power(nearEar, bin) / power(farEar, bin)),
                         ombrel::test::lagOf(nearEar, farEar, 50) / kRate * 1e6};
    };

    // Alice hears bob on her right, bob hears alice on his left.
    const Placement bobAtAlice = heard(*aliceCard, kBobBin, Ear::Right);
    EXPECT_NEAR(bobAtAlice.louderDb, ear.level[kBobBin], 1.0);
    EXPECT_NEAR(bobAtAlice.earlierUs, ear.delay[kBobBin] * 1e6, 50.0);
    const Placement aliceAtBob = heard(*bobCard, kAliceBin, Ear::Left);
    EXPECT_NEAR(aliceAtBob.louderDb, ear.level[kAliceBin], 1.0);
    EXPECT_NEAR(aliceAtBob.earlierUs, ear.delay[kAliceBin] * 1e6, 50.0);

    std::printf(
        "figures: alice hears bob %.2f dB louder and %.1f us earlier on her right (model "
        "%.2f, %.1f); bob hears alice %.2f dB louder and %.1f us earlier on his left (model "
        "%.2f, %.1f)\n",
        bobAtAlice.louderDb, bobAtAlice.earlierUs, ear.level[kBobBin], ear.delay[kBobBin] * 1e6,
        aliceAtBob.louderDb, aliceAtBob.earlierUs, ear.level[kAliceBin],
        ear.delay[kAliceBin] * 1e6);

    // Both leave: the media and the conference connections end with the call.
    bobs->leave(bob.delegate);
    ASSERT_TRUE(answered(bob, 2, 40s));
    EXPECT_TRUE(bob.delegate->last().succeeded());
    conference->leave(alice.delegate);
    ASSERT_TRUE(answered(alice, 2, 40s));
    EXPECT_TRUE(alice.delegate->last().succeeded());
    EXPECT_FALSE(anyAudioStarted(alice));
    EXPECT_FALSE(anyAudioStarted(bob));
}

}  // namespace
}  // namespace ombrel::testing
