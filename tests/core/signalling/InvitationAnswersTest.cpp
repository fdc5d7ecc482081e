// The answers to a conference invitation against the stand-in: bob declines or puts
// off alice's invitation on a connection of its own to the conference's manager,
// and alice, on the air, sees his status change.
#include "core/connection/ConnectionErrors.h"
#include "pushes/PushDown.pb.h"
#include "tests/core/signalling/StartFixture.h"

namespace ombrel::testing {
namespace {

using namespace std::chrono_literals;

// Both answers go out with bob's delegate as the listener, and the server's journal shows what
// reached the wire. The journal and the delegate's count run on from row to row within a test, so
// checks compare with a value taken just before the answer.
class InvitationAnswersTest : public StartFixture {
  protected:
    static constexpr int kDeclineKind = OMRequestRoot::kDeclineInvitationRequestFieldNumber;
    static constexpr int kLaterKind = OMRequestRoot::kLaterInvitationRequestFieldNumber;
    static constexpr int kDeclinedPushKind = OMPushDownRoot::kConferenceDeclinedPushDownFieldNumber;

    // Counts over the whole journal, whichever conference a push was for. After an earlier decline
    // the result is no longer 0.
    std::size_t declinedPushes() {
        return server().journal().pushesOfKind(kDeclinedPushKind).size();
    }
};

TEST_F(InvitationAnswersTest,
       TheInvitersParticipantTakesTheAnswerAndOnlyADeclineTellsTheMainSession) {
    struct Case {
        const char* name;
        bool decline;
        int requestKind;
        std::int32_t status;
    };
    const Case cases[] = {
        {"declined", true, kDeclineKind, ConferenceUserStatus::kDeclined},
        {"later", false, kLaterKind, ConferenceUserStatus::kLater},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // Each row gets a conference of its own, so bob starts out ringing again and the status
        // left by the row before cannot satisfy the wait.
        auto conference = aliceMeetsBobNow();
        ASSERT_TRUE(conference);
        ASSERT_TRUE(runUntil([&] { return conference->userWithId(bob.id()) != nullptr; }));
        ASSERT_EQ(statusOf(*conference, bob), ConferenceUserStatus::kRinging);
        auto invitation = invitationTo(bob, idOf(*conference));
        ASSERT_TRUE(invitation);
        // The later row runs after the declined one, whose push is in the journal by then. With a
        // baseline of 1 it must still read 1 at the end, where the declined row goes from 0 to 1.
        const std::size_t pushesBefore = declinedPushes();
        const std::size_t connectionsBefore = server().journal().connectionCount();

        // Taken before the answer is sent, since the delegate keeps the results of earlier rows.
        // With one result held, the wait is for the second.
        const std::size_t told = bob.delegate->count();
        row.decline ? invitation->decline(bob.delegate) : invitation->later(bob.delegate);
        ASSERT_TRUE(answered(bob, told + 1));
        ASSERT_TRUE(bob.delegate->last().succeeded()) << bob.delegate->last().error->description;

        // Bob's delegate being told says nothing about alice's copy of the conference, which
        // changes separately and so is waited for.
        ASSERT_TRUE(runUntil([&] { return statusOf(*conference, bob) == row.status; }));
        // On a connection of its own, closed after its one request.
        const auto answers = server().journal().entriesOfKind(row.requestKind);
        // Calling back() on an empty vector is undefined, so the test has to stop here if nothing
        // was recorded. The two rows use different request kinds, so the last entry is this row's.
        ASSERT_FALSE(answers.empty());
        EXPECT_GT(server().journal().connectionCount(), connectionsBefore);
        EXPECT_TRUE(server().journal().waitUntilClosed(answers.back().connectionId));
        if (row.decline) {
            const auto& sent =
                answers.back().request.GetExtension(OMRequestRoot::decline_invitation_request);
            // Ids travel in their wire form, so the expected GUIDs are converted before they are
            // compared.
            EXPECT_EQ(sent.conference_id(), KTGUID::dataWithGUID(*conference->confId()));
            EXPECT_EQ(sent.user_id(), KTGUID::dataWithGUID(bob.id()));
            EXPECT_EQ(sent.security_token(), invitation->securityToken());
            // The push may reach the journal after bob has been told of his decline, so it is
            // awaited rather than read at once.
            ASSERT_TRUE(runUntil([&] { return declinedPushes() == pushesBefore + 1; }));
            EXPECT_EQ(server()
                          .journal()
                          .pushesOfKind(kDeclinedPushKind)
                          .back()
                          .push.GetExtension(OMPushDownRoot::conference_declined_push_down)
                          .conference_id(),
                      KTGUID::dataWithGUID(*conference->confId()));
        } else {
            // A push that should not come cannot be waited for. The loop runs for a while to give
            // a wrong one time to arrive.
            runFor(100ms);
            EXPECT_EQ(declinedPushes(), pushesBefore);
        }
        EXPECT_FALSE(
            bob.object<MediaSessionStore>()->isMediaSessionRegistered(*conference->confId()))
            << "the answer's connection is registered nowhere";
    }
}

// The push depends on the manager's acknowledgement, not on the request having been sent: the
// decline goes unanswered, ends in NoResponse, and nothing follows.
TEST_F(InvitationAnswersTest, ADeclineTheManagerDoesNotAcknowledgeSendsNoPush) {
    auto conference = aliceMeetsBobNow();
    ASSERT_TRUE(conference);
    auto invitation = invitationTo(bob, idOf(*conference));
    ASSERT_TRUE(invitation);
    ombrel::server::RequestAction silence;
    silence.kind = ombrel::server::RequestAction::Kind::Silence;
    silence.times = 1;
    server().script().set(kDeclineKind, silence);

    invitation->decline(bob.delegate);
    ASSERT_TRUE(answered(bob, 1));
    ASSERT_FALSE(bob.delegate->last().succeeded());
    EXPECT_TRUE(bob.delegate->last().error->is(RequestErrorDomain, RequestError::NoResponse))
        << bob.delegate->last().error->description;
    runFor(100ms);
    EXPECT_EQ(declinedPushes(), 0u);
}

// The end point is checked before anything is opened, so the failure reaches the delegate while
// the server's connection count stands still.
TEST_F(InvitationAnswersTest, AnUnusableManagerFailsBeforeAnyConnectionIsMade) {
    auto conference = aliceMeetsBobNow();
    ASSERT_TRUE(conference);
    auto invitation = invitationTo(bob, idOf(*conference));
    ASSERT_TRUE(invitation);
    struct Case {
        const char* name;
        std::string host;
        std::int64_t port;
    };
    // Each row spoils one half of the end point and keeps the other good. Both are copied before
    // the loop changes the invitation, so the second row still has the real host after the first
    // has set an empty one. 70000 is above 65535, the highest TCP port.
    const Case cases[] = {
        {"no host", "", invitation->managerPort()},
        {"port out of range", invitation->managerHost(), 70000},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        invitation->setManagerHost(row.host);
        invitation->setManagerPort(row.port);
        const std::size_t connections = server().journal().connectionCount();
        const std::size_t told = bob.delegate->count();
        invitation->decline(bob.delegate);
        ASSERT_TRUE(answered(bob, told + 1));
        ASSERT_FALSE(bob.delegate->last().succeeded());
        EXPECT_TRUE(
            bob.delegate->last().error->is(ConnectionErrorDomain, ConnectionError::InvalidEndPoint))
            << bob.delegate->last().error->description;
        EXPECT_EQ(server().journal().connectionCount(), connections);
        EXPECT_EQ(declinedPushes(), 0u);
    }
}

}  // namespace
}  // namespace ombrel::testing
