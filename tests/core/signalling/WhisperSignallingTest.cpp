// Whispers between two client cores on the air in one conference, through the
// whisper service and the whisper invitations, against the stand-in: what each side
// marks, when, and what stays when the manager is silent or the connection gone.
#include "core/connection/ConnectionErrors.h"
#include "core/model/WhisperInvitation.h"
#include "core/repositories/WhisperInvitationRepository.h"
#include "core/services/WhisperService.h"
#include "tests/core/signalling/StartFixture.h"

#include <functional>

namespace ombrel::testing {
namespace {

using namespace std::chrono_literals;

// Puts alice and bob on the air in one conference, then drives a whisper between them and watches
// two mirrored participants: bob as alice's core holds him and alice as bob's core holds her. Each
// test starts with aliceInvitesBob and then accepts, declines or strands the invitation it
// returns. Answers arrive at each client's one delegate, so waits go by its running count; changes
// that reach the other core are waited for with runUntil.
class WhisperSignallingTest : public StartFixture {
  protected:
    void SetUp() override {
        StartFixture::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so without this
        // check the meeting would be attempted on cores that may not be logged in.
        if (HasFatalFailure()) {
            return;
        }
        conference = aliceMeetsBobNow();
        ASSERT_TRUE(conference);
        bobs = bobAccepts(*conference);
        ASSERT_TRUE(bobs);
        // bobAccepts returned only after each side saw the other on the air, so both lookups have
        // a participant to find.
        bobAtAlice = conference->userWithId(bob.id());
        aliceAtBob = bobs->userWithId(alice.id());
        ASSERT_TRUE(bobAtAlice && aliceAtBob);
    }

    // Alice asks bob; the invitation bob's core files.
    std::shared_ptr<WhisperInvitation> aliceInvitesBob() {
        // Taken before the request because the delegate already holds the meet-now's answer;
        // waiting for told + 1 skips it.
        const std::size_t told = alice.delegate->count();
        alice.object<WhisperService>()->inviteWhisperWithUser(bobAtAlice, conference,
                                                              alice.delegate);
        if (!answered(alice, told + 1) || !alice.delegate->last().succeeded()) {
            ADD_FAILURE() << "alice's whisper invitation failed";
            return nullptr;
        }
        // Marked once the manager acknowledged, before alice's callback.
        EXPECT_TRUE(bobAtAlice->isWhispering());
        EXPECT_FALSE(aliceAtBob->isWhispering()) << "bob has not answered";
        std::shared_ptr<WhisperInvitation> invitation;
        // Bob's copy arrives independently of alice's answer, so the queue runs until it is filed.
        // A timeout is not reported here: the pointer stays null and the caller has to assert it.
        runUntil([&] {
            invitation = bob.object<WhisperInvitationRepository>()->whisperInvitationWithId(
                WhisperInvitation::identifierFor(*bobs, *aliceAtBob));
            return invitation != nullptr;
        });
        return invitation;
    }

    std::size_t pendingAtBob() {
        return bob.object<WhisperInvitationRepository>()->getAllObjects().size();
    }

    std::shared_ptr<Conference> conference;  // alice's
    std::shared_ptr<Conference> bobs;
    std::shared_ptr<ConferenceUser> bobAtAlice;
    std::shared_ptr<ConferenceUser> aliceAtBob;
};

TEST_F(WhisperSignallingTest, AnInvitationAcceptedAndLeftMarksBothSides) {
    auto invitation = aliceInvitesBob();
    ASSERT_TRUE(invitation);
    // Compares pointers: the invitation must refer to the very participant bob's conference holds,
    // not to an equal copy.
    EXPECT_EQ(invitation->inviter(), aliceAtBob);

    invitation->accept(bob.delegate);
    // Bob's delegate already has one answer, to his accepting the conference in SetUp, so the
    // whisper's is the second.
    ASSERT_TRUE(answered(bob, 2));
    ASSERT_TRUE(bob.delegate->last().succeeded()) << bob.delegate->last().error->description;
    EXPECT_TRUE(aliceAtBob->isWhispering());
    EXPECT_EQ(pendingAtBob(), 0u);
    // Bob's marks are checked as soon as his answer is in, but alice learns of the acceptance
    // separately and has to be waited for.
    ASSERT_TRUE(
        runUntil([&] { return bobAtAlice->whisperUserStatus() == WhisperUserStatus::kAccepted; }));

    const std::size_t told = alice.delegate->count();
    alice.object<WhisperService>()->stopWhisperWithUser(bobAtAlice, conference, alice.delegate);
    ASSERT_TRUE(answered(alice, told + 1));
    ASSERT_TRUE(alice.delegate->last().succeeded());
    EXPECT_FALSE(bobAtAlice->isWhispering());
    ASSERT_TRUE(
        runUntil([&] { return aliceAtBob->whisperUserStatus() == WhisperUserStatus::kLeft; }));
    EXPECT_FALSE(aliceAtBob->isWhispering());
    // A missing own user makes the expression false, so the check then passes.
    EXPECT_FALSE(conference->ownConferenceUser() && conference->ownConferenceUser()->isWhispering())
        << "the local user's own flag is no handler's";
}

TEST_F(WhisperSignallingTest, ADeclineTheManagerDoesNotAcknowledgeStillRemovesTheInvitation) {
    auto invitation = aliceInvitesBob();
    ASSERT_TRUE(invitation);
    // One decline request goes unanswered; other kinds, and a second decline, are not affected.
    ombrel::server::RequestAction silence;
    silence.kind = ombrel::server::RequestAction::Kind::Silence;
    silence.times = 1;
    server().script().set(OMRequestRoot::kDeclineWhisperRequestFieldNumber, silence);

    invitation->decline(bob.delegate);
    // The failure comes only when the client gives up on the response, so its response timeout
    // must stay below the 10 seconds answered allows by default.
    ASSERT_TRUE(answered(bob, 2));
    ASSERT_FALSE(bob.delegate->last().succeeded());
    EXPECT_TRUE(bob.delegate->last().error->is(RequestErrorDomain, RequestError::NoResponse))
        << bob.delegate->last().error->description;
    EXPECT_EQ(pendingAtBob(), 0u);
    EXPECT_FALSE(aliceAtBob->isWhispering());
}

TEST_F(WhisperSignallingTest, AnAnsweredDeclineTellsTheInviter) {
    auto invitation = aliceInvitesBob();
    ASSERT_TRUE(invitation);
    invitation->decline(bob.delegate);
    ASSERT_TRUE(answered(bob, 2));
    ASSERT_TRUE(bob.delegate->last().succeeded());
    EXPECT_EQ(pendingAtBob(), 0u);
    ASSERT_TRUE(
        runUntil([&] { return bobAtAlice->whisperUserStatus() == WhisperUserStatus::kDeclined; }));
    // aliceInvitesBob saw this flag set, so the decline must have cleared it.
    EXPECT_FALSE(bobAtAlice->isWhispering());
}

TEST_F(WhisperSignallingTest, WithoutTheConferencesConnectionEachFailsAndChangesNoFlag) {
    auto invitation = aliceInvitesBob();
    ASSERT_TRUE(invitation);
    // Bob's media session is gone: none of his whisper requests can be sent.
    bob.object<MediaSessionStore>()->endMediaSession(*bobs->confId());
    const auto whisperRequests = [&] {
        std::size_t sent = 0;
        for (int kind = OMRequestRoot::kInviteWhisperRequestFieldNumber;
             kind <= OMRequestRoot::kLeaveWhisperRequestFieldNumber; ++kind) {
            sent += server().journal().entriesOfKind(kind).size();
        }
        return sent;
    };
    // Alice's invitation has already gone out, so the final check compares with this count and not
    // with zero.
    const std::size_t sentBefore = whisperRequests();

    // The rows share one invitation and one participant, so their order matters: the flag set in
    // the leave row is still true in the decline row, and the pending counts read 1, 1, 1, 0.
    struct Case {
        const char* name;
        std::function<void()> ask;
        bool whisperingAfter;
        std::size_t pendingAfter;
    };
    auto service = bob.object<WhisperService>();
    const Case cases[] = {
        {"accept", [&] { invitation->accept(bob.delegate); }, false, 1},
        {"invite", [&] { service->inviteWhisperWithUser(aliceAtBob, bobs, bob.delegate); }, false,
         1},
        {"leave",
         [&] {
             // Set by hand because the failed accept left it false; only from true would a leave
             // that wrongly cleared it show.
             aliceAtBob->setIsWhispering(true);
             service->stopWhisperWithUser(aliceAtBob, bobs, bob.delegate);
         },
         true, 1},
        // The decline's invitation goes whatever came of it.
        {"decline", [&] { invitation->decline(bob.delegate); }, true, 0},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const std::size_t told = bob.delegate->count();
        row.ask();
        ASSERT_TRUE(answered(bob, told + 1));
        ASSERT_FALSE(bob.delegate->last().succeeded());
        EXPECT_TRUE(
            bob.delegate->last().error->is(ConnectionErrorDomain, ConnectionError::NotConnected))
            << bob.delegate->last().error->description;
        // Keeps the queue running a little after the answer, so that a late change of flag or
        // repository would be caught.
        runFor(50ms);
        EXPECT_EQ(aliceAtBob->isWhispering(), row.whisperingAfter);
        EXPECT_EQ(pendingAtBob(), row.pendingAfter);
    }
    EXPECT_EQ(whisperRequests(), sentBefore);
}

}  // namespace
}  // namespace ombrel::testing
