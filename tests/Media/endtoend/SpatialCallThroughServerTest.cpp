/*
 * Two in-process members run a real call through a real test server, and the sound at one member's
 * speaker is measured against the ear model. Each Member pairs a logged-in session with the media
 * API over a virtual sound card. The fixture creates the conference, joins each member with a
 * master offer to the server, then connects the pair by relayed offer and answer. Tokens gathered
 * in create() are needed by join(), and the manager connections opened in join() are needed by
 * connect(). After that the test moves and mutes B, listening at A's speaker after each change.
 */
#include "Media/api/MediaAPI.h"
#include "Media/bridge/OmbrelMedia.h"
#include "Media/engine/Connections.h"
#include "Media/spatial/EarTables.h"
#include "Media/spatial/SpectralBinauralContext.h"
#include "platform/audio/MemorySink.h"
#include "platform/audio/SignalGenerator.h"
#include "platform/audio/VirtualAudioDevice.h"
#include "platform/log/Log.h"
#include "server/media/EngineMediaMaker.h"
#include "tests/platform/audio/Goertzel.h"
#include "tests/platform/audio/SpeakerWindow.h"
#include "tests/server/ServerFixture.h"
#include "tests/support/Eventually.h"
#include "toolkit/KTGUID.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <thread>

namespace {

using ombrel::server::EngineMediaMaker;
using ombrel::server::MasterConnectionState;
using ombrel::testing::ServerFixture;
using ombrel::testing::TestClient;

using namespace std::chrono_literals;
namespace audio = platform::audio;
namespace webrtc = platform::webrtc;

// Directions are given in radians: plus kPi / 2 is the listener's right and minus kPi / 2 the
// left.
constexpr double kPi = std::numbers::pi;
// One rate serves the sound card, the tone measurement, the ear model and the conversion of lags,
// so sample counts compare directly. With it, kBin10Hz comes to 468.75 Hz, a period of about 2133
// us.
constexpr std::uint32_t kRate = 48000;
// A bin centre of the mixer's 1024-point transform: the ear model's level and delay
// there are exact, and a whole head's delay is less than half its period.
constexpr double kBin10Hz = 10.0 * kRate / 1024.0;
constexpr double kDistance = 0.4;

// The media API knows a member by this text form, while server messages carry the wire form.
// Mixing the two up would make lookups by id miss.
std::string idText(const std::string& wire) {
    return KTGUID::guidWithData(wire)->string();
}

SdpDescription toSdp(const OMConferenceSessionDescription& description) {
    return SdpDescription(description.type(), description.sdp());
}

// Keeps the order of the candidates; an empty list gives an empty vector.
std::vector<SdpCandidate> toSdp(
    const google::protobuf::RepeatedPtrField<OMConferenceSessionCandidate>& candidates) {
    std::vector<SdpCandidate> out;
    for (const auto& candidate : candidates) {
        out.emplace_back(candidate.sdp_mid(), candidate.sdp_mline_index(), candidate.sdp());
    }
    return out;
}

// Overwrites the description but appends to the candidates, so the caller should pass a message
// whose candidate list is still empty.
void fromSdp(const SdpMessage& message, OMConferenceSessionDescription* description,
             google::protobuf::RepeatedPtrField<OMConferenceSessionCandidate>* candidates) {
    description->set_type(message.description.type());
    description->set_sdp(message.description.sdp());
    for (const auto& candidate : message.candidates) {
        auto* out = candidates->Add();
        out->set_sdp_mid(candidate.sdpMid());
        out->set_sdp_mline_index(static_cast<std::int32_t>(candidate.sdpMLineIndex()));
        out->set_sdp(candidate.sdp());
    }
}

// One member of the call: a session with the server, a connection to the
// conference's manager, and the media API over a virtual sound card of its own.
struct Member {
    // Members are initialised in the order they are declared, so wire already holds the moved text
    // when id is worked out from it. The parameter wireId is no longer usable by then.
    Member(std::string wireId, std::unique_ptr<TestClient> session, double toneHz)
        : wire(std::move(wireId)), id(idText(wire)), session(std::move(session)) {
        audio::VirtualAudioDeviceSettings settings;
        settings.sampleRate = kRate;
        // The speaker has a default initialiser and so exists before this body runs; the card and
        // listen() share the same sink.
        settings.playoutSink = speaker;
        // Zero means no tone source is set. A is built that way, so the tone measured at A's
        // speaker has to come from B.
        if (toneHz > 0) {
            settings.captureSource = std::make_shared<audio::SignalGenerator>(
                audio::SignalGenerator::tone(toneHz, 0.25));
        }
        device = std::make_shared<audio::VirtualAudioDevice>(settings);
        device->init(nullptr);

        // Noise suppression would take a steady tone for noise; no STUN server here.
        auto audioSettings = std::make_shared<AudioSettings>(std::make_shared<StunSettings>("", 0));
        audioSettings->setNoiseSuppressionEnabled(false);
        MediaEngineSettings engine;
        engine.deviceModule = device;
        // The whole call stays inside the machine: loopback is let in and is the one interface
        // named. With loopback ignored there would be no candidates to connect over.
        engine.network.ignoreLoopback = false;
        engine.network.allowedInterfaces = {"lo"};
        media = MediaAPI::create(id, audioSettings, std::move(engine));
    }

    ~Member() {
        // Stops the media while the card and the speaker are still alive; the members themselves
        // are destroyed only after this body, media before device.
        if (media) {
            media->stop();
        }
    }

    // The connection to the server is filed under the member's own id, because join() makes the
    // master offer for that id. A missing bridge or owner counts as not connected yet, which suits
    // polling.
    bool masterConnected() {
        auto* bridge = media->bridge();
        auto owner = bridge ? bridge->connections()->findOwner(id) : nullptr;
        if (!owner) {
            return false;
        }
        // ICE may move on from Connected to Completed between two polls, so either state counts.
        auto state = owner->get()->ice_connection_state();
        return state == webrtc::IceConnectionState::kIceConnectionConnected ||
               state == webrtc::IceConnectionState::kIceConnectionCompleted;
    }

    std::string wire;
    std::string id;
    std::unique_ptr<TestClient> session;
    // Null until join(); connect() uses it on both sides, so both members must have joined first.
    std::unique_ptr<TestClient> manager;
    // Filled by create(): the owner's comes in the response, the guest's in the invitation push.
    std::string token;  // of the conference, for this member alone
    std::shared_ptr<audio::MemorySink> speaker = std::make_shared<audio::MemorySink>();
    std::shared_ptr<audio::VirtualAudioDevice> device;
    std::shared_ptr<MediaAPI> media;
};

// The next `seconds` of what the member's speaker plays, after `settle` seconds
// that let a change of position cross-fade and the jitter buffer steady itself.
ombrel::test::StereoChannels listen(Member& member, double settle, double seconds) {
    // When no window arrives, the failure is recorded and empty channels are returned, so the
    // caller carries on. The failure stands even if the call was made from a polling loop that
    // later succeeds.
    auto window = ombrel::test::nextSpeakerWindow(*member.speaker, settle, seconds, kRate);
    EXPECT_TRUE(window) << "the speaker stopped playing";
    return window.value_or(ombrel::test::StereoChannels{});
}

double toneLevel(const std::vector<std::int16_t>& ear) {
    // This is a power, not an amplitude, so ratios of it turn into decibels with 10 * log10: four
    // times the power is about 6 dB.
    return ombrel::test::goertzelPower(ear, kBin10Hz, kRate);
}

using ombrel::testing::eventually;

class SpatialCallThroughServer : public ServerFixture {
  protected:
    void SetUp() override {
        // Setting the variable to anything, even to nothing, keeps the log visible.
        platform::log::setDefaultSinksEnabled(std::getenv("OMBREL_TEST_LOG") != nullptr);
        // Set before the base SetUp runs, so that the engine maker is in place for whatever the
        // base starts.
        media = std::make_shared<EngineMediaMaker>();
        ServerFixture::SetUp();
    }
    void TearDown() override { platform::log::setDefaultSinksEnabled(true); }

    struct Created {
        std::string id;
        // The owner's token. join() takes the token from the Member instead, since the guest has a
        // different source for its own.
        std::string token;
        std::uint16_t port = 0;
    };

    Created create(Member& owner, Member& guest) {
        // The guest must already be logged in, for the invitation is pushed to its session rather
        // than returned here.
        auto response = owner.session->request([&](OMRequest& r) {
            r.MutableExtension(OMRequestRoot::create_meet_now_conference_request)
                ->add_guest_ids(guest.wire);
        });
        EXPECT_TRUE(response &&
                    response->HasExtension(OMResponseRoot::conference_created_response));
        const auto& created = response->GetExtension(OMResponseRoot::conference_created_response);
        owner.token = created.security_token();
        auto invitation =
            guest.session->waitForPush(OMPushUpRoot::kInvitationReceivedPushUpFieldNumber);
        EXPECT_TRUE(invitation);
        // Without an invitation the guest's token stays empty and the test goes on with a recorded
        // failure.
        if (invitation) {
            guest.token = invitation->GetExtension(OMPushUpRoot::invitation_received_push_up)
                              .security_token();
        }
        return {created.conference_id(), created.security_token(),
                static_cast<std::uint16_t>(created.conference_manager_port())};
    }

    // Joins with the master offer and applies the server's answer, as the client's
    // join does; returns the participants already on the air.
    std::vector<std::string> join(Member& member, const Created& conference) {
        member.manager = std::make_unique<TestClient>(conference.port);
        // The server takes the place of a peer under the member's own id, and the second argument
        // marks the connection as the master.
        auto offer = member.media->createOfferForPeer(member.id, true);
        EXPECT_TRUE(offer);
        if (!offer) {
            return {};
        }
        auto response = member.manager->request([&](OMRequest& r) {
            auto* join = r.MutableExtension(OMRequestRoot::join_conference_request);
            join->set_conference_id(conference.id);
            join->set_security_token(member.token);
            join->set_user_id(member.wire);
            join->set_device_type(OM_DEVICE_TYPE_MAC);
            fromSdp(*offer, join->mutable_offer()->mutable_session_description(),
                    join->mutable_offer()->mutable_session_candidates());
        });
        EXPECT_TRUE(response && response->HasExtension(OMResponseRoot::conference_joined_response));
        // The condition is tested again because a fatal assertion can't be used in a function that
        // returns a value. An empty list is therefore also the result of a failed join.
        if (!response || !response->HasExtension(OMResponseRoot::conference_joined_response)) {
            return {};
        }
        const auto& joined = response->GetExtension(OMResponseRoot::conference_joined_response);
        EXPECT_TRUE(joined.has_answer());
        auto answer = toSdp(joined.answer().session_description());
        // Filed under the same id as the offer, so that the answer meets the connection that made
        // it.
        member.media->addPeerFromAnswer(member.id, answer.ssrc(), answer,
                                        toSdp(joined.answer().session_candidates()));
        std::vector<std::string> others;
        for (const auto& participant : joined.participants()) {
            // The server's list may include the one who has just joined; leaving it out keeps a
            // member from offering to itself. The ids returned are in wire form.
            if (participant.user_id() != member.wire) {
                others.push_back(participant.user_id());
            }
        }
        return others;
    }

    // `from` offers to `to` through the server's relay; `to` answers the same way.
    void connect(Member& from, Member& to, const Created& conference) {
        // False makes this an ordinary peer connection, beside the master one that join() set up.
        // Every assertion below leaves only this helper, so the caller has to check for a fatal
        // failure.
        auto offer = from.media->createOfferForPeer(to.id, false);
        ASSERT_TRUE(offer);
        auto sent = from.manager->request([&](OMRequest& r) {
            auto* offers = r.MutableExtension(OMRequestRoot::create_conference_offers_request);
            offers->set_conference_id(conference.id);
            offers->set_security_token(from.token);
            offers->set_user_id(from.wire);
            auto* each = offers->add_offers();
            each->set_to_peer_id(to.wire);
            fromSdp(*offer, each->mutable_session_description(),
                    each->mutable_session_candidates());
        });
        ASSERT_TRUE(sent && sent->HasExtension(OMResponseRoot::ack_response));

        // The acknowledgement only covers the request; the offer itself reaches the other member
        // as a push on its manager connection.
        auto pushed =
            to.manager->waitForPush(OMPushUpRoot::kConferenceOfferCreatedPushUpFieldNumber);
        ASSERT_TRUE(pushed);
        const auto& created = pushed->GetExtension(OMPushUpRoot::conference_offer_created_push_up);
        // The answer below is addressed to `from`, so the push has to be the one that `from`
        // caused.
        ASSERT_EQ(created.user_id(), from.wire);
        auto remoteOffer = toSdp(created.offer());
        auto answer = to.media->createAnswerForPeer(from.id, remoteOffer.ssrc(), remoteOffer,
                                                    toSdp(created.candidates()));
        ASSERT_TRUE(answer);
        auto replied = to.manager->request([&](OMRequest& r) {
            auto* out = r.MutableExtension(OMRequestRoot::create_conference_answer_request);
            out->set_conference_id(conference.id);
            out->set_security_token(to.token);
            out->set_user_id(to.wire);
            out->set_to_peer_id(from.wire);
            fromSdp(*answer, out->mutable_session_description(), out->mutable_session_candidates());
        });
        ASSERT_TRUE(replied && replied->HasExtension(OMResponseRoot::ack_response));

        auto answered =
            from.manager->waitForPush(OMPushUpRoot::kConferenceAnswerCreatedPushUpFieldNumber);
        ASSERT_TRUE(answered);
        const auto& remote =
            answered->GetExtension(OMPushUpRoot::conference_answer_created_push_up);
        auto remoteAnswer = toSdp(remote.answer());
        // Completes the connection that createOfferForPeer began, under the same peer id.
        from.media->addPeerFromAnswer(to.id, remoteAnswer.ssrc(), remoteAnswer,
                                      toSdp(remote.candidates()));
    }
};

TEST_F(SpatialCallThroughServer, APlacesBOnEitherSideAndMutesIt) {
    // A is silent and B plays the 468.75 Hz tone.
    Member a(aliceId, loggedIn(kAliceLogin, kAlicePassword), 0.0);
    Member b(bobId, loggedIn(kBobLogin, kBobPassword), kBin10Hz);
    ASSERT_TRUE(a.media->bridge() && b.media->bridge());
    auto conference = create(a, b);
    ASSERT_NE(conference.port, 0);

    // A is first on the air and finds nobody, then B finds exactly A. This order settles who
    // offers to whom.
    EXPECT_TRUE(join(a, conference).empty());
    auto onAir = join(b, conference);
    ASSERT_EQ(onAir, std::vector<std::string>{a.wire});
    // The one who joins offers to those already on the air.
    connect(b, a, conference);
    // Picks up an assertion that failed inside connect(), which by itself would not end the test.
    ASSERT_FALSE(HasFatalFailure());

    // Both ends are asked: first the clients' own ICE state, then the server's view of each
    // member.
    EXPECT_TRUE(eventually([&] { return a.masterConnected() && b.masterConnected(); }, 20s));
    for (const Member* member : {&a, &b}) {
        EXPECT_TRUE(eventually(
            [&] {
                return server->masterConnectionState(conference.id, member->wire) ==
                       MasterConnectionState::Connected;
            },
            20s));
    }
    // Until placed, a peer stands far away.
    a.media->changePeerPosition(b.id, kPi / 2.0, kDistance);
    ASSERT_TRUE(eventually(
        [&] {
            // Short windows without settling are enough to detect the voice, and the sum of both
            // ears makes the check independent of the side.
            auto ears = listen(a, 0.0, 0.2);
            return toneLevel(ears.left) + toneLevel(ears.right) > 1e-4;
        },
        20s))
        << "B's voice never reached A's speaker";

    msm::SpectralBinauralContext ear(480, 1024, 512, msm::AtmosphericAbsorption::kISO, kRate, 20.0,
                                     1.0, 50.0);
    msm::loadEarData(ear);
    // Index 10 is the bin that B's tone sits on, so the expected level and delay are read from the
    // loaded ear data instead of being written down here.
    const double modelLevel = ear.level[10];
    const double modelDelayUs = ear.delay[10] * 1e6;

    // On the right: louder and earlier there.
    auto right = listen(a, 1.0, 1.0);
    // Positive when the right ear is louder. A difference of 1 dB, the tolerance below, is about
    // 1.26 times the power.
    double rightLouder = 10.0 * std::log10(toneLevel(right.right) / toneLevel(right.left));
    EXPECT_NEAR(rightLouder, modelLevel, 1.0);
    // The lag in samples becomes microseconds: 24 samples / 48000 * 1e6 = 500 us. The tolerance of
    // 50 us is 2.4 samples.
    EXPECT_NEAR(ombrel::test::lagOf(right.right, right.left, 50) / kRate * 1e6, modelDelayUs, 50.0);

    // On the left: the same the other way round.
    a.media->changePeerPosition(b.id, -kPi / 2.0, kDistance);
    // The settling second keeps sound from the old position out of the window.
    auto left = listen(a, 1.0, 1.0);
    double leftLouder = 10.0 * std::log10(toneLevel(left.left) / toneLevel(left.right));
    EXPECT_NEAR(leftLouder, modelLevel, 1.0);
    // The ears swap places in the call, so the same model delay is expected with the same sign.
    EXPECT_NEAR(ombrel::test::lagOf(left.left, left.right, 50) / kRate * 1e6, modelDelayUs, 50.0);

    // Muted: the distance factor of a mute takes B far away.
    const double heard = toneLevel(left.left) + toneLevel(left.right);
    a.media->changeGain(1000.0f, b.id);
    auto muted = listen(a, 1.0, 1.0);
    double drop = 10.0 * std::log10(heard / (toneLevel(muted.left) + toneLevel(muted.right)));
    // 55 dB means that less than about 1/316,000 of the power remains.
    EXPECT_GT(drop, 55.0);

    // The figures, for comparing runs (the model's values beside them).
    std::printf(
        "figures: level %.2f dB right, %.2f dB left (model %.2f); lag %.1f us right, "
        "%.1f us left (model %.1f); mute drop %.1f dB\n",
        rightLouder, leftLouder, modelLevel,
        ombrel::test::lagOf(right.right, right.left, 50) / kRate * 1e6,
        ombrel::test::lagOf(left.left, left.right, 50) / kRate * 1e6, modelDelayUs, drop);
}

}  // namespace
