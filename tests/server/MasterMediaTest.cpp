/*
 * Joins conferences with real WebRTC peers and checks the server's end of each connection by its
 * audio, its state, its live object counts and its log. A test makes an offer with a peer, sends
 * it in a join request and applies the answer that comes back; only then can audio flow. Sound is
 * judged by its power at known frequencies, so each source plays a tone of its own. Connection
 * changes happen in the background, so they are mostly polled for rather than read once.
 */
#include "platform/audio/SignalGenerator.h"
#include "platform/audio/WavFile.h"
#include "platform/log/Log.h"
#include "server/media/EngineMediaMaker.h"
#include "tests/platform/audio/Goertzel.h"
#include "tests/platform/webrtc/TestPeer.h"
#include "tests/server/ConferenceFixture.h"
#include "tests/support/Eventually.h"
#include "toolkit/KTGUID.h"

#include <chrono>
#include <cstdio>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using ombrel::server::ConferenceMediaSettings;
using ombrel::server::EngineMediaMaker;
using ombrel::server::MasterConnectionState;
using ombrel::testing::ConferenceFixture;
using ombrel::testing::errorKind;
using ombrel::testing::TestClient;

using namespace std::chrono_literals;
using ombrel::test::TestPeer;

// The tones are far enough apart to be told from each other in half a second of sound: 24000
// samples at 48000 Hz resolve 2 Hz. Each also fits that window in whole cycles (220, 310 and 500),
// which keeps its power from leaking into the other frequencies. A new tone should keep both
// properties.
constexpr double kServerToneHz = 1000.0;
constexpr double kAliceToneHz = 440.0;
constexpr double kBobToneHz = 620.0;

using ombrel::testing::eventually;

// Candidates are appended, not replaced, so `out` should hold none when this is called.
void fillFrom(const TestPeer::Offer& offer, OMJoinConferenceRequest::Offer& out) {
    out.mutable_session_description()->set_type(offer.description.type);
    out.mutable_session_description()->set_sdp(offer.description.sdp);
    for (const auto& candidate : offer.candidates) {
        auto* added = out.add_session_candidates();
        added->set_sdp_mid(candidate.sdp_mid);
        added->set_sdp_mline_index(candidate.sdp_mline_index);
        added->set_sdp(candidate.sdp);
    }
}

// The reverse of fillFrom, for the server's side. A response without an answer would give empty
// strings and no candidates rather than fail, so callers check has_answer() first.
TestPeer::Offer answerOf(const OMConferenceJoinedResponse& joined) {
    TestPeer::Offer answer;
    answer.description = {joined.answer().session_description().type(),
                          joined.answer().session_description().sdp()};
    for (const auto& candidate : joined.answer().session_candidates()) {
        answer.candidates.push_back(
            {candidate.sdp_mid(), candidate.sdp_mline_index(), candidate.sdp()});
    }
    return answer;
}

// A server whose conferences answer master offers, its own microphone playing a tone.
class MasterMediaTest : public ConferenceFixture {
  protected:
    // The media maker has to be in `media` before the base SetUp runs, so that the fixture finds
    // it there when it sets up. The default log sinks are off meanwhile; tests that need the log
    // capture it themselves.
    void SetUp() override {
        platform::log::setDefaultSinksEnabled(false);
        ConferenceMediaSettings mediaSettings;
        mediaSettings.toneHz = kServerToneHz;
        maker = std::make_shared<EngineMediaMaker>(mediaSettings);
        media = maker;
        ConferenceFixture::SetUp();
    }
    void TearDown() override {
        // The server goes first, so that what it logs while stopping does not reach the default
        // sinks.
        server.reset();
        platform::log::setDefaultSinksEnabled(true);
    }

    // Joins `userId` with `peer`'s offer and applies the server's answer to it.
    void joinWithPeer(TestClient& manager, const Created& conference, const std::string& userId,
                      TestPeer& peer) {
        auto offer = peer.createOffer();
        lastOfferSdp = offer.description.sdp;
        auto joined = join(manager, conference, userId, conference.token,
                           [&](OMJoinConferenceRequest::Offer& out) { fillFrom(offer, out); });
        // A failed ASSERT leaves only this helper, not the test that called it. Callers therefore
        // wrap the call in ASSERT_NO_FATAL_FAILURE, or they would go on with a peer that has no
        // answer.
        ASSERT_TRUE(joined && joined->HasExtension(OMResponseRoot::conference_joined_response))
            << (joined ? joined->DebugString() : "no response");
        const auto& response = joined->GetExtension(OMResponseRoot::conference_joined_response);
        ASSERT_TRUE(response.has_answer());
        auto answer = answerOf(response);
        lastAnswerSdp = answer.description.sdp;
        EXPECT_EQ(answer.description.type, "answer");
        EXPECT_NE(answer.description.sdp.find("a=fingerprint:"), std::string::npos);
        ASSERT_FALSE(answer.candidates.empty());
        for (const auto& candidate : answer.candidates) {
            bool loopback = candidate.sdp.find(" 127.0.0.1 ") != std::string::npos ||
                            candidate.sdp.find(" ::1 ") != std::string::npos;
            EXPECT_TRUE(loopback) << candidate.sdp;
        }
        peer.applyRemote(answer);
        // Names the stream the server will send, by which a test finds the receiving channel in
        // its peer. Each join overwrites it, as it does the two saved descriptions, so after two
        // joins they describe the second.
        serverSsrc = ombrel::test::firstSsrc(answer.description.sdp);
    }

    // Joins as above and waits until both ends of the master connection are connected.
    void joinAndConnect(TestClient& manager, const Created& conference, const std::string& userId,
                        TestPeer& peer) {
        ASSERT_NO_FATAL_FAILURE(joinWithPeer(manager, conference, userId, peer));
        // The two ends connect independently, so each is waited for. Neither check stops the
        // helper, and a failure shows which end was missing.
        EXPECT_TRUE(peer.waitForConnected(30s));
        EXPECT_TRUE(serverReaches(conference, userId, MasterConnectionState::Connected));
    }

    bool serverReaches(const Created& conference, const std::string& userId,
                       MasterConnectionState state) {
        return eventually(
            [&] { return server->masterConnectionState(conference.id, userId) == state; });
    }

    // The same object as the fixture's `media`, kept under its concrete type so that tests can
    // read its counts of live conferences and master connections.
    std::shared_ptr<EngineMediaMaker> maker;
    std::uint32_t serverSsrc = 0;
    std::string lastOfferSdp;
    std::string lastAnswerSdp;
};

// The ICE credentials and key fingerprints a session description carries.
std::vector<std::string> credentialsIn(const std::string& sdp) {
    std::vector<std::string> found;
    std::size_t start = 0;
    while (start < sdp.size()) {
        std::size_t end = sdp.find("\r\n", start);
        std::string line = sdp.substr(start, end == std::string::npos ? end : end - start);
        // Steps over the two bytes of the line break. A last line without one ends the loop by
        // moving `start` to the end of the text.
        start = end == std::string::npos ? sdp.size() : end + 2;
        for (std::string_view prefix : {"a=ice-ufrag:", "a=ice-pwd:", "a=fingerprint:"}) {
            // Searching backwards from position 0 can match only at the start of the line, so this
            // is a prefix test.
            if (line.rfind(prefix, 0) == 0) {
                std::string value = line.substr(prefix.size());
                // A fingerprint is "<algorithm> <hex>": the hex is the secret part.
                if (auto space = value.find(' '); space != std::string::npos) {
                    value = value.substr(space + 1);
                }
                found.push_back(value);
            }
        }
    }
    return found;
}

// Checks each direction by other means: the conference's tone by the samples the peer pulls, the
// participant's by the input level the server reports. On a 16-bit scale 0.3 is about 9830, so the
// limit of 6000 leaves room for loss on the way.
TEST_F(MasterMediaTest, TheMasterConnectionCarriesAudioBothWays) {
    auto alice = loggedIn(kAliceLogin, kAlicePassword);
    Created conference = create(*alice, bobId);
    TestClient manager(conference.port);
    TestPeer peer(kAliceToneHz);
    ASSERT_NO_FATAL_FAILURE(joinAndConnect(manager, conference, aliceId, peer));

    // The conference's tone reaches the participant.
    int channel = -1;
    // Leaves `channel` at -1 if no channel receives that stream, which the next check catches
    // before the number is used.
    peer.voice().rtp_rtcp()->FindChannelFromSsrc(serverSsrc, platform::webrtc::kSsrcReceiving,
                                                 channel);
    ASSERT_GE(channel, 0);
    peer.transport->pull(channel);
    ASSERT_TRUE(peer.transport->waitForSound(60s));
    constexpr std::size_t kHalfSecond = 24000;
    // Counting from what is already pulled asks for half a second of new samples after sound was
    // first heard, so the silence before the connection does not dilute the measurement.
    auto pulled = peer.transport->waitForPulled(peer.transport->pulledCount() + kHalfSecond,
                                                kHalfSecond, 15s);
    ASSERT_TRUE(pulled);
    EXPECT_GT(ombrel::test::goertzelPower(*pulled, kServerToneHz, 48000.0), 0.001);
    // A factor of 100 in power is 20 dB. The peer sends 440 Hz itself, so this would also fail if
    // its own voice came back to it.
    EXPECT_GT(ombrel::test::goertzelPower(*pulled, kServerToneHz, 48000.0),
              100.0 * ombrel::test::goertzelPower(*pulled, kAliceToneHz, 48000.0));

    // The participant's tone (0.3 of full scale) reaches the conference's engine.
    EXPECT_TRUE(eventually(
        [&] { return server->masterConnection(conference.id, aliceId).inputLevel > 6000; }));
}

TEST_F(MasterMediaTest, EachParticipantHasAMasterUntilLeavingOrVanishing) {
    auto alice = loggedIn(kAliceLogin, kAlicePassword);
    auto bob = loggedIn(kBobLogin, kBobPassword);
    Created conference = create(*alice, bobId);
    // Bob joins with what his own invitation carried, not with the details Alice got on creating
    // the conference.
    const Created bobs = invitedTo(*bob);
    auto aliceManager = std::make_unique<TestClient>(conference.port);
    TestClient bobManager(conference.port);
    TestPeer alicePeer(kAliceToneHz);
    TestPeer bobPeer(kBobToneHz);
    ASSERT_NO_FATAL_FAILURE(joinWithPeer(*aliceManager, conference, aliceId, alicePeer));
    ASSERT_NO_FATAL_FAILURE(joinWithPeer(bobManager, bobs, bobId, bobPeer));
    EXPECT_TRUE(serverReaches(conference, aliceId, MasterConnectionState::Connected));
    EXPECT_TRUE(serverReaches(conference, bobId, MasterConnectionState::Connected));
    EXPECT_EQ(maker->liveConferences(), 1);
    // One conference holds both connections, so the two counts differ. Below, Bob's leaving must
    // lower only the second.
    EXPECT_EQ(maker->liveMasterConnections(), 2);

    auto left = leave(bobManager, bobs, bobId);
    ASSERT_TRUE(left && left->HasExtension(OMResponseRoot::ack_response));
    EXPECT_TRUE(serverReaches(conference, bobId, MasterConnectionState::Absent));
    EXPECT_TRUE(eventually([&] { return maker->liveMasterConnections() == 1; }));
    EXPECT_EQ(server->masterConnectionState(conference.id, aliceId),
              MasterConnectionState::Connected);

    // The last participant's connection drops: the conference and its media end.
    aliceManager.reset();
    // Alice's logged-in session is a separate connection from the conference one just dropped, so
    // it is still there to receive the push.
    EXPECT_TRUE(alice->waitForPush(OMPushUpRoot::kConferenceDestroyedPushUpFieldNumber));
    EXPECT_TRUE(eventually([&] { return maker->liveConferences() == 0; }));
    // Read once, without polling: by the time the conference is no longer counted, its master
    // connections must be gone too.
    EXPECT_EQ(maker->liveMasterConnections(), 0);
    EXPECT_EQ(server->masterConnectionState(conference.id, aliceId), MasterConnectionState::Absent);
}

TEST_F(MasterMediaTest, AClientGoneBeforeItsAnswerLeavesNoMaster) {
    auto alice = loggedIn(kAliceLogin, kAlicePassword);
    Created conference = create(*alice, bobId);
    TestPeer peer(kAliceToneHz);
    // Made before connecting, so that the client below lives only as long as it takes to send the
    // request.
    auto offer = peer.createOffer();
    // Starts before the request, because either of the awaited lines may be logged as soon as the
    // client is gone.
    platform::log::ScopedCapture logged;
    {
        TestClient vanishing(conference.port);
        // Sends without waiting for a response; the client is then destroyed at the end of the
        // block while the server may still be working on the answer.
        vanishing.sendRequest([&](OMRequest& r) {
            auto* join = r.MutableExtension(OMRequestRoot::join_conference_request);
            join->set_conference_id(conference.id);
            join->set_security_token(conference.token);
            join->set_user_id(aliceId);
            fillFrom(offer, *join->mutable_offer());
        });
    }
    // Whether the answer or the close came first, no master connection is left.
    EXPECT_TRUE(eventually([&] {
        return logged.sink().contains("participant gone before the master answer") ||
               logged.sink().contains("conference media released");
    }));
    EXPECT_TRUE(eventually([&] { return maker->liveMasterConnections() == 0; }));
    EXPECT_EQ(server->masterConnectionState(conference.id, aliceId), MasterConnectionState::Absent);
    // A new log-in and an answered request show that the server still works after the race.
    auto bob = loggedIn(kBobLogin, kBobPassword);
    EXPECT_TRUE(bob->request([](OMRequest& r) {
        r.MutableExtension(OMRequestRoot::update_presence_request)
            ->set_presence_status(OM_PRESENCE_STATUS_BUSY);
    }));
}

TEST_F(MasterMediaTest, BadOffersAreRefusedAndAdmitNobody) {
    auto alice = loggedIn(kAliceLogin, kAlicePassword);
    Created conference = create(*alice, bobId);
    TestClient manager(conference.port);
    TestPeer peer(kAliceToneHz);
    // Serves twice: with its type changed it is one of the bad offers, and unchanged it is the
    // offer that must succeed at the end. The lambda refers to it, so it has to outlive the cases.
    auto good = peer.createOffer();

    struct Case {
        const char* name;
        std::function<void(OMJoinConferenceRequest::Offer&)> fill;
    };
    const Case cases[] = {
        {"no description", [](OMJoinConferenceRequest::Offer&) {}},
        {"empty sdp",
         [](OMJoinConferenceRequest::Offer& o) {
             o.mutable_session_description()->set_type("offer");
         }},
        {"answer-typed",
         [&](OMJoinConferenceRequest::Offer& o) {
             fillFrom(good, o);
             o.mutable_session_description()->set_type("answer");
         }},
        {"unparsable sdp",
         [](OMJoinConferenceRequest::Offer& o) {
             o.mutable_session_description()->set_type("offer");
             // The second line is also a marker: the log check below looks for its words, to see
             // whether a refused description was quoted.
             o.mutable_session_description()->set_sdp("v=0\r\nthis is no session\r\n");
         }},
        {"no audio section",
         [](OMJoinConferenceRequest::Offer& o) {
             o.mutable_session_description()->set_type("offer");
             o.mutable_session_description()->set_sdp(
                 "v=0\r\no=- 1 2 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\n");
         }},
    };
    platform::log::ScopedCapture logged;
    for (const auto& c : cases) {
        // The same user tries again on the same connection for each case, so a refused join must
        // neither close that connection nor use up the user's place.
        auto response = join(manager, conference, aliceId, conference.token, c.fill);
        ASSERT_TRUE(response) << c.name;
        EXPECT_EQ(errorKind(*response), OMResponseRoot::kParsingErrorResponseFieldNumber)
            << c.name << ": " << response->DebugString();
        EXPECT_EQ(server->masterConnectionState(conference.id, aliceId),
                  MasterConnectionState::Absent)
            << c.name;
    }
    EXPECT_EQ(maker->liveMasterConnections(), 0);

    // Nobody was admitted, and the next good offer is answered.
    auto joined = join(manager, conference, aliceId, conference.token,
                       [&](OMJoinConferenceRequest::Offer& o) { fillFrom(good, o); });
    ASSERT_TRUE(joined && joined->HasExtension(OMResponseRoot::conference_joined_response));
    const auto& response = joined->GetExtension(OMResponseRoot::conference_joined_response);
    EXPECT_TRUE(response.has_answer());
    // Only Alice: had one of the five refused joins admitted someone, the count could be higher.
    EXPECT_EQ(response.participants_size(), 1);

    // Nothing of a description reaches the server's own log lines.
    EXPECT_TRUE(logged.sink().contains("master offer not answered"));
    for (const auto& line : logged.sink().lines()) {
        if (line.tag == "WebRTC") {
            continue;  // the engine's own lines
        }
        for (const char* secret : {"ice-pwd", "fingerprint", "candidate:", "this is no session"}) {
            EXPECT_EQ(line.text.find(secret), std::string::npos) << line.text;
        }
    }
}

TEST_F(MasterMediaTest, TheDebugLogOfAJoinHoldsNoCredentialOrFingerprint) {
    const auto level = platform::log::minimumLevel();
    platform::log::setMinimumLevel(platform::log::Level::Debug);
    // Captures from before the log-in until after the clients and the peer are destroyed, so lines
    // about closing the connection are searched as well.
    platform::log::ScopedCapture logged;
    {
        auto alice = loggedIn(kAliceLogin, kAlicePassword);
        Created conference = create(*alice, bobId);
        TestClient manager(conference.port);
        TestPeer peer(kAliceToneHz);
        ASSERT_NO_FATAL_FAILURE(joinAndConnect(manager, conference, aliceId, peer));
        ASSERT_TRUE(leave(manager, conference, aliceId));
    }
    platform::log::setMinimumLevel(level);

    // The secrets are taken from the descriptions really exchanged, as joinWithPeer saved them, so
    // the search is for this join's values and not for attribute names.
    std::vector<std::string> secrets = credentialsIn(lastOfferSdp);
    auto answered = credentialsIn(lastAnswerSdp);
    secrets.insert(secrets.end(), answered.begin(), answered.end());
    // Three attributes on two sides make six, and more if a description repeats them per section.
    // Fewer would mean that the parsing missed some and the search below proved less than it
    // claims.
    ASSERT_GE(secrets.size(), 6u) << "ufrag, pwd and fingerprint of both sides";
    std::size_t engineLines = 0;
    for (const auto& line : logged.sink().lines()) {
        // The comparison adds 1 or 0. Unlike the previous test, this one searches the engine's own
        // lines too and does not skip them.
        engineLines += line.tag == "WebRTC" && line.level == platform::log::Level::Debug;
        for (const auto& secret : secrets) {
            EXPECT_EQ(line.text.find(secret), std::string::npos) << line.tag << ": " << line.text;
        }
    }
    // Without this, a run in which the engine logged nothing at debug level would pass with
    // nothing searched.
    EXPECT_GT(engineLines, 0u) << "the engine's debug lines were logged";
    std::printf(
        "figures: %zu engine debug lines of a join, none with one of its %zu "
        "credentials and fingerprints\n",
        engineLines, secrets.size());
}

// An offer is optional: the user is admitted as usual, but no media is started. The conference
// count of 0 shows that creating a conference and joining it do not start media by themselves.
TEST_F(MasterMediaTest, AJoinWithoutOfferGetsNoAnswerAndStartsNoMedia) {
    auto alice = loggedIn(kAliceLogin, kAlicePassword);
    Created conference = create(*alice, bobId);
    TestClient manager(conference.port);
    auto joined = join(manager, conference, aliceId, conference.token);
    ASSERT_TRUE(joined && joined->HasExtension(OMResponseRoot::conference_joined_response));
    EXPECT_FALSE(joined->GetExtension(OMResponseRoot::conference_joined_response).has_answer());
    EXPECT_EQ(maker->liveConferences(), 0);
    EXPECT_EQ(server->masterConnectionState(conference.id, aliceId), MasterConnectionState::Absent);
}

// The voices of a demonstration: each a peer connection of the server's own, one
// sending its tone and the other a WAV file in place of one, each heard alone on the
// connection to it.
TEST_F(MasterMediaTest, EachDemonstrationVoiceSendsItsOwnSignalOrItsWavFile) {
    // Differs from both other voices' tones and also fits the half-second window in whole cycles,
    // 410 of them.
    constexpr double kWavToneHz = 820.0;
    const std::string wavPath = ::testing::TempDir() + "demo-voice.wav";
    {
        platform::audio::WavFileWriter writer;
        ASSERT_TRUE(writer.open(wavPath, 48000, 1, nullptr));
        auto generator = platform::audio::SignalGenerator::tone(kWavToneHz, 0.3);
        // One second of mono at 48000 Hz, so the number of samples equals the number of frames.
        // The file is closed before the server that is to play it starts.
        std::vector<std::int16_t> second(48000);
        generator.read(second.data(), second.size(), 1, 48000);
        writer.write(second.data(), second.size());
        writer.close();
    }
    settings.demoVoices = {{"Tone", kBobToneHz, 0.3, {}}, {"Wav", 0.0, 0.3, wavPath}};
    // The fixture has already started a server with the former settings, so it is replaced by one
    // that starts with the two voices.
    server.reset();
    startServer();

    auto anonymous = connect();
    auto created = anonymous->request(
        [](OMRequest& r) { r.MutableExtension(OMRequestRoot::create_demo_conference_request); });
    ASSERT_TRUE(created && created->HasExtension(OMResponseRoot::demo_conference_created_response));
    const auto& demo = created->GetExtension(OMResponseRoot::demo_conference_created_response);
    TestClient manager(static_cast<std::uint16_t>(demo.conference_manager_port()));
    // The participant has no account here, so the client makes up a random id and uses it for the
    // join and for both offers.
    const std::string userId = KTGUID::dataWithGUID(KTGUID::random());
    auto joined = manager.request([&](OMRequest& r) {
        auto* join = r.MutableExtension(OMRequestRoot::join_demo_conference_request);
        join->set_conference_id(demo.conference_id());
        join->set_user_id(userId);
    });
    ASSERT_TRUE(joined && joined->HasExtension(OMResponseRoot::demo_conference_joined_response));
    const auto& voices =
        joined->GetExtension(OMResponseRoot::demo_conference_joined_response).participants();
    // The listeners below rely on the voices coming in the order of the settings: the tone first,
    // the WAV file second.
    ASSERT_EQ(voices.size(), 2);

    struct Listener {
        std::string voiceId;
        double hears;
        double notHears;
        // The default gives each listener its own peer, so the lists below name only the first
        // three members.
        std::unique_ptr<TestPeer> peer = std::make_unique<TestPeer>(0.0);
    };
    std::vector<Listener> listeners;
    listeners.push_back({voices[0].user().user_id(), kBobToneHz, kWavToneHz});
    listeners.push_back({voices[1].user().user_id(), kWavToneHz, kBobToneHz});
    for (auto& listener : listeners) {
        auto offer = listener.peer->createOffer();
        auto sent = manager.request([&](OMRequest& r) {
            auto* offers = r.MutableExtension(OMRequestRoot::create_demo_conference_offers_request);
            offers->set_conference_id(demo.conference_id());
            offers->set_user_id(userId);
            auto* each = offers->add_offers();
            each->set_to_peer_id(listener.voiceId);
            // fillFrom writes the offer type of an ordinary join, while a demonstration offer
            // holds the same two parts directly; they are copied over from this temporary.
            OMJoinConferenceRequest::Offer filled;
            fillFrom(offer, filled);
            *each->mutable_session_description() = filled.session_description();
            *each->mutable_session_candidates() = filled.session_candidates();
        });
        // The response only acknowledges the offer. The answer follows as a push, which is awaited
        // before the next offer is sent, so the two answers cannot be mixed up.
        ASSERT_TRUE(sent && sent->HasExtension(OMResponseRoot::ack_response));
        auto pushed =
            manager.waitForPush(OMPushUpRoot::kDemoConferenceAnswerCreatedPushUpFieldNumber);
        ASSERT_TRUE(pushed);
        const auto& answered =
            pushed->GetExtension(OMPushUpRoot::demo_conference_answer_created_push_up);
        EXPECT_EQ(answered.conference_id(), demo.conference_id());
        ASSERT_EQ(answered.user_id(), listener.voiceId);
        TestPeer::Offer answer;
        answer.description = {answered.answer().type(), answered.answer().sdp()};
        for (const auto& candidate : answered.candidates()) {
            answer.candidates.push_back(
                {candidate.sdp_mid(), candidate.sdp_mline_index(), candidate.sdp()});
        }
        listener.peer->applyRemote(answer);
        int channel = -1;
        listener.peer->voice().rtp_rtcp()->FindChannelFromSsrc(
            ombrel::test::firstSsrc(answer.description.sdp), platform::webrtc::kSsrcReceiving,
            channel);
        ASSERT_GE(channel, 0);
        listener.peer->transport->pull(channel);
    }
    // A second loop, so that both voices have been answered before either is measured; a voice
    // leaking into the other's connection then has a chance to be heard.
    for (auto& listener : listeners) {
        SCOPED_TRACE(listener.hears);
        EXPECT_TRUE(eventually([&] {
            return server->demoVoiceConnection(demo.conference_id(), listener.voiceId).state ==
                   MasterConnectionState::Connected;
        }));
        ASSERT_TRUE(listener.peer->transport->waitForSound(60s));
        constexpr std::size_t kHalfSecond = 24000;
        auto pulled = listener.peer->transport->waitForPulled(
            listener.peer->transport->pulledCount() + kHalfSecond, kHalfSecond, 15s);
        ASSERT_TRUE(pulled);
        // The voice must be audible in itself and 20 dB above the other one. The ratio alone could
        // be met by two powers that are both close to nothing.
        const double own = ombrel::test::goertzelPower(*pulled, listener.hears, 48000.0);
        EXPECT_GT(own, 0.001);
        EXPECT_GT(own, 100.0 * ombrel::test::goertzelPower(*pulled, listener.notHears, 48000.0));
    }
}

}  // namespace
