/*
 * Plays conferences through with two users, alice and bob. Each has a logged-in connection, which
 * hears of invitations and of a conference's end, and may open another to the conference's own
 * port for joins, offers, answers and whispers. The tests send a request on one connection and
 * wait for the push that it causes on another. The order of waits matters, because each takes the
 * next push of its kind. Alice acts with the token from the creation, bob with the one from his
 * invitation.
 */
#include "tests/server/ConferenceFixture.h"

namespace {

using ombrel::testing::ConferenceFixture;
using ombrel::testing::errorKind;
using ombrel::testing::TestClient;

class ConferenceTest : public ConferenceFixture {
  protected:
    // Sends one offer with one candidate, both marked by `sdp`: "from-alice" gives the candidate
    // "candidate:from-alice", so the receiver can tell whose offer arrived. `conference` must hold
    // the token of the user named in `from`.
    static std::optional<OMResponse> offer(TestClient& client, const Created& conference,
                                           const std::string& from, const std::string& to,
                                           const std::string& sdp) {
        return client.request([&](OMRequest& r) {
            auto* offers = r.MutableExtension(OMRequestRoot::create_conference_offers_request);
            offers->set_conference_id(conference.id);
            offers->set_security_token(conference.token);
            offers->set_user_id(from);
            auto* offer = offers->add_offers();
            offer->set_to_peer_id(to);
            offer->mutable_session_description()->set_type("offer");
            offer->mutable_session_description()->set_sdp(sdp);
            offer->add_session_candidates()->set_sdp("candidate:" + sdp);
        });
    }
};

TEST_F(ConferenceTest, TwoClientsJoinAndTheirOffersReachEachOther) {
    auto alice = loggedIn(kAliceLogin, kAlicePassword);
    auto bob = loggedIn(kBobLogin, kBobPassword);
    Created conference = create(*alice, bobId);
    // Port 0 means the creation failed, and nothing below could connect.
    ASSERT_NE(conference.port, 0);

    auto invitation = bob->waitForPush(OMPushUpRoot::kInvitationReceivedPushUpFieldNumber);
    ASSERT_TRUE(invitation);
    const auto& invited = invitation->GetExtension(OMPushUpRoot::invitation_received_push_up);
    EXPECT_EQ(invited.conference_id(), conference.id);
    EXPECT_EQ(invited.conference_manager_port(), conference.port);

    // These connections never log in: each request to the manager names its user and carries that
    // user's token.
    TestClient aliceManager(conference.port);
    TestClient bobManager(conference.port);
    // Alice joins first, so that she is there to be told when bob comes on the air.
    auto aliceJoined = join(aliceManager, conference, aliceId, conference.token);
    // An error is a response too, so the kind has to be checked as well as its presence.
    ASSERT_TRUE(aliceJoined &&
                aliceJoined->HasExtension(OMResponseRoot::conference_joined_response));
    // Each invited user joins with the token of their own invitation.
    EXPECT_NE(invited.security_token(), conference.token);
    // The same conference as bob may use it. `offer` reads the token from the `Created` it is
    // given, so passing `conference` for bob would send alice's token.
    const Created bobsConference{conference.id, invited.security_token(), conference.port};
    auto bobJoined = join(bobManager, conference, bobId, bobsConference.token);
    ASSERT_TRUE(bobJoined);
    // The list includes the one who is joining: alice and bob make 2.
    EXPECT_EQ(
        bobJoined->GetExtension(OMResponseRoot::conference_joined_response).participants_size(), 2);

    // News of a newcomer comes on the manager connection, not on the logged-in one.
    auto onAir = aliceManager.waitForPush(OMPushUpRoot::kUserStatusUpdatedPushUpFieldNumber);
    ASSERT_TRUE(onAir);
    EXPECT_EQ(onAir->GetExtension(OMPushUpRoot::user_status_updated_push_up).user_id(), bobId);
    EXPECT_EQ(onAir->GetExtension(OMPushUpRoot::user_status_updated_push_up).user_status(),
              OM_CONFERENCE_USER_STATUS_ON_AIR);

    // These show only that a response came; the pushes below prove that the offers were passed on.
    ASSERT_TRUE(offer(aliceManager, conference, aliceId, bobId, "from-alice"));
    ASSERT_TRUE(offer(bobManager, bobsConference, bobId, aliceId, "from-bob"));
    auto atBob = bobManager.waitForPush(OMPushUpRoot::kConferenceOfferCreatedPushUpFieldNumber);
    auto atAlice = aliceManager.waitForPush(OMPushUpRoot::kConferenceOfferCreatedPushUpFieldNumber);
    ASSERT_TRUE(atBob && atAlice);
    const auto& bobGot = atBob->GetExtension(OMPushUpRoot::conference_offer_created_push_up);
    EXPECT_EQ(bobGot.conference_id(), conference.id);
    // The request named the receiver, but the push names the sender: bob reads alice's id here,
    // and alice reads bob's below.
    EXPECT_EQ(bobGot.user_id(), aliceId);
    EXPECT_EQ(bobGot.offer().sdp(), "from-alice");
    ASSERT_EQ(bobGot.candidates_size(), 1);
    EXPECT_EQ(bobGot.candidates(0).sdp(), "candidate:from-alice");
    EXPECT_EQ(atAlice->GetExtension(OMPushUpRoot::conference_offer_created_push_up).user_id(),
              bobId);

    // An answer goes to a single peer, so the request names that peer itself instead of holding a
    // list as the offers do.
    auto answered = bobManager.request([&](OMRequest& r) {
        auto* answer = r.MutableExtension(OMRequestRoot::create_conference_answer_request);
        answer->set_conference_id(conference.id);
        answer->set_security_token(bobsConference.token);
        answer->set_user_id(bobId);
        answer->set_to_peer_id(aliceId);
        answer->mutable_session_description()->set_type("answer");
        answer->mutable_session_description()->set_sdp("answer-from-bob");
    });
    ASSERT_TRUE(answered && answered->HasExtension(OMResponseRoot::ack_response));
    auto answer = aliceManager.waitForPush(OMPushUpRoot::kConferenceAnswerCreatedPushUpFieldNumber);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->GetExtension(OMPushUpRoot::conference_answer_created_push_up).user_id(),
              bobId);
    EXPECT_EQ(answer->GetExtension(OMPushUpRoot::conference_answer_created_push_up).answer().sdp(),
              "answer-from-bob");
}

// Covers two ways out of a conference: bob's connection drops without a leave, then alice leaves
// properly and, as the last one, ends it.
TEST_F(ConferenceTest, AVanishedParticipantIsRemovedAndTheLastLeaveEndsTheConference) {
    auto alice = loggedIn(kAliceLogin, kAlicePassword);
    auto bob = loggedIn(kBobLogin, kBobPassword);
    Created conference = create(*alice, bobId);

    TestClient aliceManager(conference.port);
    // Held by pointer so that the connection can be destroyed in the middle of the test.
    auto bobManager = std::make_unique<TestClient>(conference.port);
    ASSERT_TRUE(join(aliceManager, conference, aliceId, conference.token));
    auto bobJoined = join(*bobManager, conference, bobId, invitedTo(*bob).token);
    ASSERT_TRUE(bobJoined && bobJoined->HasExtension(OMResponseRoot::conference_joined_response));
    // Takes the push about bob coming on the air. Left in the queue, it would be what the next
    // wait returns, and the check for the left status would fail.
    ASSERT_TRUE(aliceManager.waitForPush(OMPushUpRoot::kUserStatusUpdatedPushUpFieldNumber));

    // Drops the connection with no leave request, so the server has only the lost connection to go
    // by.
    bobManager.reset();
    auto left = aliceManager.waitForPush(OMPushUpRoot::kUserStatusUpdatedPushUpFieldNumber);
    ASSERT_TRUE(left);
    EXPECT_EQ(left->GetExtension(OMPushUpRoot::user_status_updated_push_up).user_id(), bobId);
    EXPECT_EQ(left->GetExtension(OMPushUpRoot::user_status_updated_push_up).user_status(),
              OM_CONFERENCE_USER_STATUS_LEFT);

    // Bob has already been removed, so this leave empties the conference.
    auto ack = leave(aliceManager, conference, aliceId);
    ASSERT_TRUE(ack && ack->HasExtension(OMResponseRoot::ack_response));
    // The end is announced on the logged-in connections. Bob hears of it too, although he is no
    // longer a participant and his manager connection is gone.
    for (TestClient* client : {alice.get(), bob.get()}) {
        auto destroyed = client->waitForPush(OMPushUpRoot::kConferenceDestroyedPushUpFieldNumber);
        ASSERT_TRUE(destroyed);
        EXPECT_EQ(
            destroyed->GetExtension(OMPushUpRoot::conference_destroyed_push_up).conference_id(),
            conference.id);
    }
    // The server closes this side itself, after the leave has been acknowledged.
    EXPECT_TRUE(aliceManager.waitForClose());
}

TEST_F(ConferenceTest, JoiningNeedsTheTokenAndAnInvitation) {
    auto alice = loggedIn(kAliceLogin, kAlicePassword);
    // The guest is an id of the right length, 16 bytes, that is not bob's, so bob stays uninvited.
    Created conference = create(*alice, std::string(16, '\x09'));
    TestClient manager(conference.port);
    struct Case {
        const char* name;
        std::string userId;
        std::string token;
    };
    // Each row has one half right: an invited user with a wrong token, then the real token with a
    // user who was not invited. Neither half is enough alone.
    const Case cases[] = {
        {"wrong token", aliceId, "not-the-token"},
        {"not invited", bobId, conference.token},
    };
    for (const auto& c : cases) {
        auto response = join(manager, conference, c.userId, c.token);
        ASSERT_TRUE(response) << c.name;
        // Both refusals are of the same kind, so the response does not tell which half was wrong.
        EXPECT_EQ(errorKind(*response), OMResponseRoot::kNotAuthorizedErrorResponseFieldNumber)
            << c.name;
    }
    // The right pair on the same connection: the refusals have closed neither the connection nor
    // the conference to alice.
    auto response = join(manager, conference, aliceId, conference.token);
    EXPECT_TRUE(response && response->HasExtension(OMResponseRoot::conference_joined_response));
}

// Checks who may answer an invitation, and that a participant hears of the answers given but not
// of those refused.
TEST_F(ConferenceTest, AnInvitationIsAnsweredOnlyWithItsTokenAndWhileItIsOpen) {
    auto alice = loggedIn(kAliceLogin, kAlicePassword);
    auto bob = loggedIn(kBobLogin, kBobPassword);
    Created conference = create(*alice, bobId);
    const Created atBob = invitedTo(*bob);
    TestClient aliceManager(conference.port);
    // Alice must be on the air before the answers, since she is the one who is told of them.
    ASSERT_TRUE(join(aliceManager, conference, aliceId, conference.token));

    // Answers on a connection of its own, which closes when the lambda returns: an invited user
    // can decline or postpone without ever joining. `decline` picks between the two requests.
    auto answer = [&](const std::string& userId, const std::string& token, bool decline) {
        TestClient oneShot(conference.port);
        return oneShot.request([&](OMRequest& r) {
            // The two requests are different message types with the same three setters, so a
            // generic lambda fills either.
            auto fill = [&](auto* message) {
                message->set_conference_id(conference.id);
                message->set_security_token(token);
                message->set_user_id(userId);
            };
            if (decline) {
                fill(r.MutableExtension(OMRequestRoot::decline_invitation_request));
            } else {
                fill(r.MutableExtension(OMRequestRoot::later_invitation_request));
            }
        });
    };
    struct Refused {
        const char* name;
        std::string userId;
        std::string token;
    };
    // The last row has a valid pair of user and token, enough to join with, but alice created the
    // conference and has no invitation to answer.
    const Refused refused[] = {
        {"another user's token", bobId, conference.token},
        {"no token", bobId, ""},
        {"the owner's own conference", aliceId, conference.token},
    };
    for (const Refused& row : refused) {
        auto response = answer(row.userId, row.token, true);
        ASSERT_TRUE(response) << row.name;
        EXPECT_EQ(errorKind(*response), OMResponseRoot::kNotAuthorizedErrorResponseFieldNumber)
            << row.name;
    }

    // Later, then declined: the participant on the air hears each as bob's status.
    for (auto [decline, status] : {std::pair{false, OM_CONFERENCE_USER_STATUS_LATER},
                                   std::pair{true, OM_CONFERENCE_USER_STATUS_DECLINED}}) {
        // Later comes first and leaves the invitation open: the same token still declines it in
        // the second round.
        auto response = answer(bobId, atBob.token, decline);
        ASSERT_TRUE(response && response->HasExtension(OMResponseRoot::ack_response));
        // In the first round this must be the later status. Had one of the refused declines above
        // been announced, its push would be returned here instead.
        auto told = aliceManager.waitForPush(OMPushUpRoot::kUserStatusUpdatedPushUpFieldNumber);
        ASSERT_TRUE(told);
        EXPECT_EQ(told->GetExtension(OMPushUpRoot::user_status_updated_push_up).user_id(), bobId);
        EXPECT_EQ(told->GetExtension(OMPushUpRoot::user_status_updated_push_up).user_status(),
                  status);
    }
}

TEST_F(ConferenceTest, WhispersAreBetweenParticipantsOnTheAirAndReachThePartner) {
    auto alice = loggedIn(kAliceLogin, kAlicePassword);
    auto bob = loggedIn(kBobLogin, kBobPassword);
    Created conference = create(*alice, bobId);
    const Created atBob = invitedTo(*bob);
    TestClient aliceManager(conference.port);
    TestClient bobManager(conference.port);
    ASSERT_TRUE(join(aliceManager, conference, aliceId, conference.token));

    // The same request is sent twice, before and after bob joins, so the different results can
    // come only from his being on the air.
    auto invite = [&] {
        return aliceManager.request([&](OMRequest& r) {
            auto* message = r.MutableExtension(OMRequestRoot::invite_whisper_request);
            message->set_conference_id(conference.id);
            message->set_security_token(conference.token);
            message->set_user_id(aliceId);
            message->set_guest_id(bobId);
        });
    };
    // Bob has been invited and is even connected to the manager, but without a join he is not a
    // participant.
    auto refusedWhileBobIsOut = invite();
    ASSERT_TRUE(refusedWhileBobIsOut);
    EXPECT_EQ(errorKind(*refusedWhileBobIsOut),
              OMResponseRoot::kNotAuthorizedErrorResponseFieldNumber);

    ASSERT_TRUE(join(bobManager, conference, bobId, atBob.token));
    auto invited = invite();
    ASSERT_TRUE(invited && invited->HasExtension(OMResponseRoot::ack_response));
    auto received =
        bobManager.waitForPush(OMPushUpRoot::kWhisperInvitationReceivedPushUpFieldNumber);
    ASSERT_TRUE(received);
    EXPECT_EQ(
        received->GetExtension(OMPushUpRoot::whisper_invitation_received_push_up).inviter_id(),
        aliceId);

    // The acceptance carries bob's own id and token, with alice, who invited him, as the sender.
    auto accepted = bobManager.request([&](OMRequest& r) {
        auto* message = r.MutableExtension(OMRequestRoot::accept_whisper_request);
        message->set_conference_id(conference.id);
        message->set_security_token(atBob.token);
        message->set_user_id(bobId);
        message->set_sender_id(aliceId);
    });
    ASSERT_TRUE(accepted && accepted->HasExtension(OMResponseRoot::ack_response));
    auto acceptance = aliceManager.waitForPush(OMPushUpRoot::kWhisperAcceptedPushUpFieldNumber);
    ASSERT_TRUE(acceptance);
    // To the inviter, the one who accepted is the guest.
    EXPECT_EQ(acceptance->GetExtension(OMPushUpRoot::whisper_accepted_push_up).guest_id(), bobId);

    // Bob's connection goes: alice's whisper with him ends.
    bobManager.close();
    // Bob never asked to leave the whisper: the server works that out from his closed connection
    // and tells the partner.
    auto ended = aliceManager.waitForPush(OMPushUpRoot::kWhisperLeftPushUpFieldNumber);
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->GetExtension(OMPushUpRoot::whisper_left_push_up).user_id(), bobId);
}

}  // namespace
