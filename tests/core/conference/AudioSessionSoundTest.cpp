#include "Media/api/MediaAPI.h"
#include "Media/bridge/OmbrelMedia.h"
#include "Media/engine/AudioManager.h"
#include "Media/engine/Connections.h"
#include "Media/spatial/EarTables.h"
#include "Media/spatial/SpectralBinauralContext.h"
#include "core/model/AudioSession.h"
#include "core/model/ConferenceRegistration.h"
#include "core/model/ConferenceUser.h"
#include "core/model/MediaAPIMaker.h"
#include "platform/audio/MemorySink.h"
#include "platform/audio/SignalGenerator.h"
#include "platform/audio/VirtualAudioDevice.h"
#include "platform/di/Container.h"
#include "platform/log/Log.h"
#include "platform/runloop/ScopedMainQueue.h"
#include "tests/platform/audio/Goertzel.h"
#include "tests/platform/audio/SpeakerWindow.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <thread>

namespace {

using namespace std::chrono_literals;
namespace audio = platform::audio;
namespace webrtc = platform::webrtc;

constexpr double kPi = std::numbers::pi;
constexpr std::uint32_t kRate = 48000;
// Bin centres of the mixer's 1024-point transform, where the ear model's level and
// delay are exact; both make whole cycles in a listening window.
constexpr double kBin10Hz = 10.0 * kRate / 1024.0;
constexpr double kBin16Hz = 16.0 * kRate / 1024.0;
constexpr double kWindowSeconds = 1.28;
constexpr double kSettleSeconds = 1.0;

template <typename Condition>
bool eventually(Condition condition, std::chrono::milliseconds timeout = 20s) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until) {
            return false;
        }
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

// One client in the call: its audio session over a virtual sound card of its own,
// with loopback candidates only and no STUN server.
struct Member {
    explicit Member(double toneHz) : id(KTGUID::random().string()) {
        audio::VirtualAudioDeviceSettings deviceSettings;
        deviceSettings.sampleRate = kRate;
        deviceSettings.playoutSink = speaker;
        deviceSettings.playoutDevices = {{"Desk speakers", "desk-speakers"}, {"Headset", ""}};
        if (toneHz > 0) {
            deviceSettings.captureSource = std::make_shared<audio::SignalGenerator>(
                audio::SignalGenerator::tone(toneHz, 0.25));
        }
        device = std::make_shared<audio::VirtualAudioDevice>(deviceSettings);

        MediaEngineSettings engine;
        engine.deviceModule = device;
        engine.network.ignoreLoopback = false;
        engine.network.allowedInterfaces = {"lo"};
        auto makeMediaAPI = mediaAPIMaker(std::move(engine));
        session = std::make_shared<AudioSession>(
            [this, makeMediaAPI](const std::string& user,
                                 const std::shared_ptr<AudioSettings>& audioSettings) {
                auto media = makeMediaAPI(user, audioSettings);
                api = std::dynamic_pointer_cast<MediaAPI>(media);
                return media;
            });
        // Noise suppression would take a steady tone for noise.
        settings->setNoiseSuppressionEnabled(false);
        session->startWithUserId(id, settings);
    }
    ~Member() { session->stop(); }

    // The participant object that stands for `other` in this member's conference.
    std::shared_ptr<ConferenceUser> participantFor(const Member& other) const {
        auto user = std::make_shared<ConferenceUser>();
        user->setUserId(*KTGUID::guidRef(other.id));
        return user;
    }

    bool hears(const std::string& peer) {
        return eventually([&] {
            auto* bridge = api->bridge();
            return bridge && bridge->audioManager()->mixer().sourceIdOf(peer) != -1;
        });
    }

    void startSpeaker() {
        if (!device->playing()) {
            device->initPlayout();
            device->startPlayout();
        }
    }

    // The next window of what the speaker plays, after the settling time that lets
    // a change cross-fade.
    ombrel::test::StereoChannels listen() {
        auto window =
            ombrel::test::nextSpeakerWindow(*speaker, kSettleSeconds, kWindowSeconds, kRate);
        EXPECT_TRUE(window) << "the speaker stopped playing";
        return window.value_or(ombrel::test::StereoChannels{});
    }

    const std::string id;
    std::shared_ptr<audio::MemorySink> speaker = std::make_shared<audio::MemorySink>();
    std::shared_ptr<audio::VirtualAudioDevice> device;
    std::shared_ptr<AudioSettings> settings =
        std::make_shared<AudioSettings>(std::make_shared<StunSettings>("", 0));
    std::shared_ptr<AudioSession> session;
    std::shared_ptr<MediaAPI> api;
};

// `listener` offers to `speaker`, who answers; the listener applies the answer and
// puts the participant on the air, as the conference does when an answer comes.
void call(Member& listener, Member& talker, const std::shared_ptr<ConferenceUser>& participant) {
    auto offer = listener.session->createOfferForUser(talker.id, false);
    ASSERT_TRUE(offer);
    auto answer = talker.session->createAnswerForUser(listener.id, *offer);
    ASSERT_TRUE(answer);
    listener.session->setAnswer(*answer, talker.id);
    listener.session->addSource(participant, answer->description.ssrc());
}

double power(const std::vector<std::int16_t>& ear, double hz) {
    return ombrel::test::goertzelPower(ear, hz, kRate);
}

double decibels(double ratio) {
    return 10.0 * std::log10(ratio);
}

class AudioSessionSound : public testing::Test {
  protected:
    void SetUp() override {
        platform::log::setDefaultSinksEnabled(std::getenv("OMBREL_TEST_LOG") != nullptr);
    }
    void TearDown() override { platform::log::setDefaultSinksEnabled(true); }
    platform::ScopedMainQueue mainQueue;
};

TEST_F(AudioSessionSound, PlacementMuteAndWhisperAsTheListenerHearsThem) {
    Member a(0.0);
    Member b(kBin10Hz);
    Member c(kBin16Hz);
    ASSERT_TRUE(a.api && a.api->bridge() && b.api->bridge() && c.api->bridge());
    auto bInA = a.participantFor(b);
    auto cInA = a.participantFor(c);

    // Placed by the window while still joining: heard there once its audio is live.
    bInA->updatePosition(kPi / 2.0, 0.4);
    call(a, b, bInA);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(a.hears(b.id));
    a.startSpeaker();
    ASSERT_TRUE(eventually([&] {
        auto ears = a.listen();
        return power(ears.left, kBin10Hz) + power(ears.right, kBin10Hz) > 1e-4;
    })) << "B's voice never reached A's speaker";

    msm::SpectralBinauralContext ear(480, 1024, 512, msm::AtmosphericAbsorption::kISO, kRate, 20.0,
                                     1.0, 50.0);
    msm::loadEarData(ear);
    const double modelLevel = ear.level[10];
    const double modelDelayUs = ear.delay[10] * 1e6;

    auto placed = a.listen();
    const double louderRight =
        decibels(power(placed.right, kBin10Hz) / power(placed.left, kBin10Hz));
    const double laterLeftUs = ombrel::test::lagOf(placed.right, placed.left, 50) / kRate * 1e6;
    EXPECT_NEAR(louderRight, modelLevel, 1.0);
    EXPECT_NEAR(laterLeftUs, modelDelayUs, 50.0);
    const double heard = power(placed.left, kBin10Hz) + power(placed.right, kBin10Hz);
    auto dropOfB = [&](const ombrel::test::StereoChannels& ears) {
        return decibels(heard / (power(ears.left, kBin10Hz) + power(ears.right, kBin10Hz)));
    };

    // Muted by the window: far away.
    bInA->setIsMuted(true);
    const double mutedDrop = dropOfB(a.listen());
    EXPECT_GT(mutedDrop, 55.0);

    // A whisper with C, who has no live audio yet, pushes the others back: B, muted
    // before it, stays muted during it and after it.
    a.session->enterWhisperWithUser(cInA, {bInA});
    const double whisperDrop = dropOfB(a.listen());
    EXPECT_GT(whisperDrop, 55.0);
    a.session->exitWhisperWithUser(cInA, 0.0, 0.0, {bInA});
    const double afterWhisperDrop = dropOfB(a.listen());
    EXPECT_GT(afterWhisperDrop, 55.0);

    // Unmuted: back where it was.
    bInA->setIsMuted(false);
    const double unmutedDrop = dropOfB(a.listen());
    EXPECT_NEAR(unmutedDrop, 0.0, 2.0);

    // C, never placed, stands at angle 0, distance 0: the same in both ears. B is
    // muted so that only C's voice is measured.
    bInA->setIsMuted(true);
    call(a, c, cInA);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(a.hears(c.id));
    ASSERT_TRUE(eventually([&] {
        auto ears = a.listen();
        return power(ears.left, kBin16Hz) + power(ears.right, kBin16Hz) > 1e-4;
    })) << "C's voice never reached A's speaker";
    auto ahead = a.listen();
    const double centreLevel = decibels(power(ahead.right, kBin16Hz) / power(ahead.left, kBin16Hz));
    const double centreLagUs = ombrel::test::lagOf(ahead.right, ahead.left, 50) / kRate * 1e6;
    EXPECT_NEAR(centreLevel, 0.0, 0.5);
    EXPECT_NEAR(centreLagUs, 0.0, 50.0);

    std::printf(
        "figures: right louder %.2f dB (model %.2f), left later %.1f us (model %.1f); B down "
        "%.1f dB muted, %.1f in the whisper, %.1f after, %.1f unmuted; C %.2f dB, %.1f us\n",
        louderRight, modelLevel, laterLeftUs, modelDelayUs, mutedDrop, whisperDrop,
        afterWhisperDrop, unmutedDrop, centreLevel, centreLagUs);
}

TEST_F(AudioSessionSound, TheWindowPicksDevicesByTheirIdsAndReadsTheLevels) {
    Member a(kBin10Hz);
    ASSERT_TRUE(a.api && a.api->bridge());

    // As the window does: the index whose value matches the stored choice.
    auto select = [](const AudioSession::Devices& devices, const std::string& choice) {
        for (const auto& [index, value] : devices) {
            if (value == choice) {
                return index;
            }
        }
        return std::int32_t{-1};
    };
    const auto speakers = a.session->getDevicesList();
    EXPECT_EQ(speakers, (AudioSession::Devices{{1, "desk-speakers"}, {2, "Headset"}}));
    EXPECT_TRUE(a.session->setPlayoutDevice(select(speakers, "Headset")));
    EXPECT_FALSE(a.session->setPlayoutDevice(select(speakers, "gone")));
    const auto microphones = a.session->getRecordingDevicesList();
    ASSERT_FALSE(microphones.empty());
    EXPECT_TRUE(a.session->setRecordingDevice(microphones.begin()->first));

    // The local user's own id reads the microphone's level, once it captures; the
    // level is the master connection's, which a join's first offer makes.
    ASSERT_TRUE(a.session->createOfferForUser(a.id, true));
    Member b(0.0);
    auto aInB = b.participantFor(a);
    call(b, a, aInB);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(eventually([&] { return a.session->getVuMeterLevelofUser(a.id) > 0.0; }));
    EXPECT_TRUE(eventually([&] { return aInB->vuMeter() > 0.0; }));
}

// Each client core makes its conferences' media over the engine settings of its
// own container: here, a virtual sound card each, told apart by their speakers.
TEST_F(AudioSessionSound, EachCoreMakesItsConferencesMediaOverItsOwnEngineSettings) {
    auto settings = std::make_shared<AudioSettings>(std::make_shared<StunSettings>("", 0));
    for (const char* core : {"core-a", "core-b"}) {
        SCOPED_TRACE(core);
        audio::VirtualAudioDeviceSettings deviceSettings;
        deviceSettings.playoutDevices = {{"Speakers", core}};
        auto engine = std::make_shared<MediaEngineSettings>();
        engine->deviceModule = std::make_shared<audio::VirtualAudioDevice>(deviceSettings);
        engine->network.ignoreLoopback = false;
        engine->network.allowedInterfaces = {"lo"};

        platform::di::Container container;
        container.registerInstance(engine);
        registerConferenceMedia(container);
        registerConferenceClasses(container);  // gives way to the engine's binding
        auto media = container.object<ConferenceMediaFactory>()->makeMedia("LOCAL", settings);
        ASSERT_TRUE(std::dynamic_pointer_cast<MediaAPI>(media));
        EXPECT_EQ(media->getDevicesList(), (AudioSession::Devices{{1, core}}));
        media->stop();
    }

    // A core without the engine makes none, and its sessions start without media.
    platform::di::Container bare;
    registerConferenceClasses(bare);
    EXPECT_FALSE(bare.object<ConferenceMediaFactory>()->makeMedia("LOCAL", settings));
}

}  // namespace
