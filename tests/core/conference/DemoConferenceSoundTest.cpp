// Spatial sound without an account: a client core that never logged in starts the
// demonstration conference through its activity, over the real media engine on a
// virtual sound card, against the stand-in with its engine and two voices; each
// voice, placed to one side, is heard louder and earlier in that ear, as the ear
// model says.
#include "Media/api/MediaEngineSettings.h"
#include "Media/spatial/EarTables.h"
#include "Media/spatial/SpectralBinauralContext.h"
#include "core/connection/sessions/UserSessionHolder.h"
#include "core/model/ConferenceRegistration.h"
#include "core/model/DemoConference.h"
#include "core/model/DemoConferenceActivity.h"
#include "core/model/MediaAPIMaker.h"
#include "core/repositories/ConferenceRepository.h"
#include "core/requests/ConferenceResults.h"
#include "core/services/AudioService.h"
#include "platform/audio/MemorySink.h"
#include "platform/audio/VirtualAudioDevice.h"
#include "server/media/EngineMediaMaker.h"
#include "tests/core/support/CoreFixture.h"
#include "tests/platform/audio/Goertzel.h"
#include "tests/platform/audio/SpeakerWindow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>

namespace ombrel::testing {
namespace {

using namespace std::chrono_literals;
namespace audio = platform::audio;

constexpr double kPi = std::numbers::pi;
constexpr std::uint32_t kRate = 48000;
constexpr double kWindowSeconds = 1.28;
constexpr double kSettleSeconds = 1.0;
constexpr double kDistance = 0.4;

double decibels(double ratio) {
    return 10.0 * std::log10(ratio);
}

// The bin of the mixer's 1024-point transform whose centre `hz` is.
std::size_t binOf(double hz) {
    return static_cast<std::size_t>(std::lround(hz * 1024.0 / kRate));
}

class DemoConferenceSound : public CoreFixture {
  protected:
    void SetUp() override {
        serverMedia = std::make_shared<ombrel::server::EngineMediaMaker>();
        audio::VirtualAudioDeviceSettings deviceSettings;
        deviceSettings.sampleRate = kRate;
        deviceSettings.playoutSink = speaker;
        device = std::make_shared<audio::VirtualAudioDevice>(deviceSettings);
        // Loopback candidates only, as the stand-in's.
        auto engine = std::make_shared<MediaEngineSettings>();
        engine->deviceModule = device;
        engine->network.ignoreLoopback = false;
        engine->network.allowedInterfaces = {"lo"};
        container().registerInstance(engine);
        registerConferenceMedia(container());
        CoreFixture::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        // No STUN server here; noise suppression would take a steady tone for noise.
        auto settings = std::make_shared<AudioSettings>(std::make_shared<StunSettings>("", 0));
        settings->setNoiseSuppressionEnabled(false);
        object<AudioService>()->setCurrentSettings(settings);
    }

    void TearDown() override {
        if (auto demo = this->demo(); demo && demo->audioSession()->isStarted()) {
            demo->stopMediaSession();
        }
        CoreFixture::TearDown();
    }

    std::shared_ptr<DemoConference> demo() {
        return std::dynamic_pointer_cast<DemoConference>(
            object<ConferenceRepository>()->conferenceWithId(
                DemoConference::demoConferenceIdentifier()));
    }

    // The next window of what the speaker plays, after the settling time that lets a
    // change cross-fade.
    ombrel::test::StereoChannels listen() {
        return ombrel::test::nextSpeakerWindow(*speaker, kRate, kSettleSeconds, kWindowSeconds);
    }

    std::shared_ptr<audio::MemorySink> speaker = std::make_shared<audio::MemorySink>();
    std::shared_ptr<audio::VirtualAudioDevice> device;
    std::shared_ptr<RecordingRequestDelegate> delegate =
        std::make_shared<RecordingRequestDelegate>();
};

TEST_F(DemoConferenceSound, EachVoiceIsLouderAndEarlierInItsOwnEar) {
    ASSERT_EQ(serverSettings.demoVoices.size(), 2U);
    ASSERT_FALSE(object<UserSessionHolder>()->isConnected());
    DemoConferenceActivity::activityForDemoConference(container())->switchInto(delegate);
    ASSERT_TRUE(runUntil([&] { return delegate->count() == 1; }, 60s));
    ASSERT_TRUE(delegate->last().succeeded()) << delegate->last().error->description;
    auto conference = demo();
    ASSERT_TRUE(conference);

    // The voices by their tones, as the join listed them, on the air once answered.
    struct Placed {
        std::shared_ptr<ConferenceUser> user;
        double hz = 0.0;
        double angle = 0.0;
    };
    std::vector<Placed> voices;
    ASSERT_TRUE(runUntil(
        [&] {
            std::size_t onAir = 0;
            for (const auto& [id, user] : conference->users()) {
                onAir += user->status() == ConferenceUserStatus::kOnAir ? 1 : 0;
            }
            return onAir == 2;
        },
        30s));
    for (const auto& voice : serverSettings.demoVoices) {
        for (const auto& [id, user] : conference->users()) {
            if (user->profile()->nickName() == voice.nickname) {
                voices.push_back({user, voice.toneHz, voices.empty() ? kPi / 2.0 : -kPi / 2.0});
            }
        }
    }
    ASSERT_EQ(voices.size(), 2U);
    for (const auto& voice : voices) {
        voice.user->updatePosition(voice.angle, kDistance);
    }
    if (!device->playing()) {
        device->initPlayout();
        device->startPlayout();
    }
    ASSERT_TRUE(runUntil(
        [&] {
            auto ears = listen();
            for (const auto& voice : voices) {
                if (ombrel::test::goertzelPower(ears.left, voice.hz, kRate) +
                        ombrel::test::goertzelPower(ears.right, voice.hz, kRate) <
                    1e-4) {
                    return false;
                }
            }
            return true;
        },
        60s))
        << "a voice never reached the speaker";

    msm::SpectralBinauralContext ear(480, 1024, 512, msm::AtmosphericAbsorption::kISO, kRate, 20.0,
                                     1.0, 50.0);
    msm::loadEarData(ear);

    // Both at once: each is louder in its own ear.
    auto both = listen();
    for (const auto& voice : voices) {
        SCOPED_TRACE(voice.hz);
        const bool right = voice.angle > 0;
        const auto& own = right ? both.right : both.left;
        const auto& other = right ? both.left : both.right;
        const double louder = decibels(ombrel::test::goertzelPower(own, voice.hz, kRate) /
                                       ombrel::test::goertzelPower(other, voice.hz, kRate));
        EXPECT_NEAR(louder, ear.level[binOf(voice.hz)], 1.0);
        std::printf("figures: %.2f Hz %s louder %.2f dB (model %.2f)\n", voice.hz,
                    right ? "right" : "left", louder, ear.level[binOf(voice.hz)]);
    }

    // One at a time, so that the other's opposite delay stays out: each is earlier in
    // its own ear.
    for (const auto& voice : voices) {
        SCOPED_TRACE(voice.hz);
        for (const auto& each : voices) {
            each.user->setIsMuted(each.user != voice.user);
        }
        auto alone = listen();
        const bool right = voice.angle > 0;
        const auto& own = right ? alone.right : alone.left;
        const auto& other = right ? alone.left : alone.right;
        const double laterUs = ombrel::test::lagOf(own, other, 50) / kRate * 1e6;
        EXPECT_NEAR(laterUs, ear.delay[binOf(voice.hz)] * 1e6, 50.0);
        std::printf("figures: %.2f Hz %s earlier by %.1f us (model %.1f)\n", voice.hz,
                    right ? "right" : "left", laterUs, ear.delay[binOf(voice.hz)] * 1e6);
    }

    // The leave stops the sound, and the demonstration goes on both sides.
    const std::string conferenceWire = KTGUID::dataWithGUID(*conference->confId());
    const std::string userWire = KTGUID::dataWithGUID(object<UserSessionHolder>()->demoUserId());
    conference->leave(delegate);
    ASSERT_TRUE(runUntil([&] { return delegate->count() == 2; }, 30s));
    EXPECT_TRUE(delegate->last().succeeded());
    EXPECT_FALSE(conference->audioSession()->isStarted());
    EXPECT_FALSE(demo());
    EXPECT_TRUE(runUntil([&] {
        return server().masterConnectionState(conferenceWire, userWire) ==
               ombrel::server::MasterConnectionState::Absent;
    }));
}

}  // namespace
}  // namespace ombrel::testing
