// A conference started and accepted end to end over the real media engine: alice
// meets bob now through her conference service, bob joins through his invitation,
// and each hears the other's microphone, with the server's master connections up.
// Two client cores, each with a virtual sound card of its own, against the stand-in
// with its own media.
#include "Media/engine/AudioSettings.h"
#include "core/connection/pushes/PushAggregator.h"
#include "core/connection/sessions/SessionStore.h"
#include "core/managers/ConferenceManager.h"
#include "core/model/Conference.h"
#include "core/model/MediaAPIMaker.h"
#include "core/repositories/ConferenceActivityRepository.h"
#include "core/repositories/ConferenceRepository.h"
#include "core/requests/ConferenceResults.h"
#include "core/services/AudioService.h"
#include "core/services/ConferenceService.h"
#include "platform/audio/MemorySink.h"
#include "platform/audio/SignalGenerator.h"
#include "platform/audio/VirtualAudioDevice.h"
#include "server/media/EngineMediaMaker.h"
#include "tests/core/signalling/InvitationRecorder.h"
#include "tests/core/support/CoreFixture.h"
#include "tests/platform/audio/Goertzel.h"
#include "toolkit/KTGUID.h"

#include <gtest/gtest.h>

#include <chrono>

namespace ombrel::testing {
namespace {

using namespace std::chrono_literals;
namespace audio = platform::audio;

constexpr std::uint32_t kRate = 48000;
// Bin centres of the mixer's transform: each voice is a tone of its own.
constexpr double kAliceHz = 10.0 * kRate / 1024.0;
constexpr double kBobHz = 16.0 * kRate / 1024.0;
constexpr double kWindowSeconds = 1.0;

// One user's core: its container, its sound card and what it is told.
struct Party {
    explicit Party(double toneHz) {
        audio::VirtualAudioDeviceSettings settings;
        settings.sampleRate = kRate;
        settings.playoutSink = speaker;
        settings.captureSource =
            std::make_shared<audio::SignalGenerator>(audio::SignalGenerator::tone(toneHz, 0.25));
        device = std::make_shared<audio::VirtualAudioDevice>(settings);
    }

    // Before the core is wired: its conferences' media run over this sound card,
    // with loopback candidates only.
    void giveMedia(platform::di::Container& container) {
        core = &container;
        auto engine = std::make_shared<MediaEngineSettings>();
        engine->deviceModule = device;
        engine->network.ignoreLoopback = false;
        engine->network.allowedInterfaces = {"lo"};
        container.registerInstance(engine);
        registerConferenceMedia(container);
    }

    // After the log-in: no STUN server, and no noise suppression, which would take a
    // steady tone for noise.
    void prepare() {
        core->object<PushAggregator>();
        core->object<ConferenceActivityRepository>()->populateWithObjects({});
        core->object<ConferenceManager>()->addDelegate(invitations);
        auto settings = std::make_shared<AudioSettings>(std::make_shared<StunSettings>("", 0));
        settings->setNoiseSuppressionEnabled(false);
        core->object<AudioService>()->setCurrentSettings(settings);
    }

    // The power of `hz` in the next window of what the speaker plays.
    double heardPower(double hz) {
        if (!device->playing()) {
            device->initPlayout();
            device->startPlayout();
        }
        const std::size_t start = speaker->samples().size() / 2;
        const auto count = static_cast<std::size_t>(kWindowSeconds * kRate);
        if (!speaker->waitForFrames(start + count, 10s)) {
            return 0.0;
        }
        auto stereo = speaker->samples();
        stereo.resize(2 * (start + count));
        auto ears = ombrel::test::splitStereo(stereo, start);
        return ombrel::test::goertzelPower(ears.left, hz, kRate) +
               ombrel::test::goertzelPower(ears.right, hz, kRate);
    }

    platform::di::Container* core = nullptr;
    std::shared_ptr<audio::MemorySink> speaker = std::make_shared<audio::MemorySink>();
    std::shared_ptr<audio::VirtualAudioDevice> device;
    std::shared_ptr<InvitationRecorder> invitations = std::make_shared<InvitationRecorder>();
    std::shared_ptr<RecordingRequestDelegate> delegate =
        std::make_shared<RecordingRequestDelegate>();
};

class AcceptedCallSound : public CoreFixture {
  protected:
    void SetUp() override {
        serverMedia = std::make_shared<ombrel::server::EngineMediaMaker>();
        alice.giveMedia(container());
        bob.giveMedia(bobCore_);
        CoreFixture::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        wireCore(bobCore_, std::make_shared<FixedServerClock>());
        platform::Error error;
        ASSERT_TRUE(logIn(kAliceLogin, kAlicePassword, &error)) << error.description;
        ASSERT_TRUE(logInCore(bobCore_, kBobLogin, kBobPassword, &error)) << error.description;
        alice.prepare();
        bob.prepare();
    }

    void TearDown() override {
        for (Party* party : {&alice, &bob}) {
            for (const auto& object :
                 party->core->object<ConferenceRepository>()->getAllObjects()) {
                if (auto conference = std::dynamic_pointer_cast<Conference>(object)) {
                    conference->stopMediaSession();
                }
            }
        }
        bobCore_.object<SessionStore>()->endSession();
        CoreFixture::TearDown();
    }

    bool masterConnected(const Conference& conference, const char* userId) {
        return server().masterConnectionState(KTGUID::dataWithGUID(*conference.confId()),
                                              KTGUID::dataWithGUID(*KTGUID::guidRef(userId))) ==
               ombrel::server::MasterConnectionState::Connected;
    }

    Party alice{kAliceHz};
    Party bob{kBobHz};

  private:
    platform::di::Container bobCore_;
};

TEST_F(AcceptedCallSound, EachCoreHearsTheOtherAfterTheInvitationIsAccepted) {
    alice.core->object<ConferenceService>()->meetNowWithGuestIds({kBobId}, {}, "", alice.delegate);
    ASSERT_TRUE(runUntil([&] { return alice.delegate->count() == 1; }, 30s));
    ASSERT_TRUE(alice.delegate->last().succeeded()) << alice.delegate->last().error->description;
    auto conference = alice.delegate->last().resultAs<ConferenceResult>()->conference;
    const std::string id = conference->confId()->string();

    ASSERT_TRUE(runUntil([&] { return bob.invitations->to(id) != nullptr; }));
    bob.invitations->to(id)->accept(bob.delegate);
    ASSERT_TRUE(runUntil([&] { return bob.delegate->count() == 1; }, 30s));
    ASSERT_TRUE(bob.delegate->last().succeeded()) << bob.delegate->last().error->description;
    auto bobs = bob.delegate->last().resultAs<ConferenceResult>()->conference;
    ASSERT_EQ(bobs, bob.core->object<ConferenceRepository>()->conferenceWithId(id));

    ASSERT_TRUE(runUntil(
        [&] { return masterConnected(*conference, kAliceId) && masterConnected(*bobs, kBobId); },
        30s))
        << "the server's master connections";
    ASSERT_TRUE(runUntil(
        [&] {
            auto bobAtAlice = conference->userWithId(*KTGUID::guidRef(kBobId));
            auto aliceAtBob = bobs->userWithId(*KTGUID::guidRef(kAliceId));
            return bobAtAlice && aliceAtBob &&
                   bobAtAlice->status() == ConferenceUserStatus::kOnAir &&
                   aliceAtBob->status() == ConferenceUserStatus::kOnAir;
        },
        30s));

    // Each one's tone reaches the other's speaker.
    double bobAtAlice = 0.0;
    double aliceAtBob = 0.0;
    EXPECT_TRUE(runUntil(
        [&] {
            bobAtAlice = alice.heardPower(kBobHz);
            aliceAtBob = bob.heardPower(kAliceHz);
            return bobAtAlice > 1e-4 && aliceAtBob > 1e-4;
        },
        60s))
        << "bob's tone at alice " << bobAtAlice << ", alice's at bob " << aliceAtBob;
    // Nobody hears their own voice back.
    EXPECT_LT(alice.heardPower(kAliceHz), bobAtAlice / 100.0);
    EXPECT_LT(bob.heardPower(kBobHz), aliceAtBob / 100.0);
}

}  // namespace
}  // namespace ombrel::testing
