// Invitations to the service by e-mail through the contact service, against the
// stand-in: an address no account has comes back as an invitation sent by mail, a
// member's address as that member's contact; what the caches hold already stays.
#include "core/model/ExternalInvitation.h"
#include "core/model/PresenceType.h"
#include "core/requests/ContactResults.h"
#include "tests/core/contacts/TwoClientsFixture.h"

namespace ombrel::testing {
namespace {

// Adds to the two logged-in clients a way for alice to send a batch of invitations and wait for
// its outcome. The tests then compare three places: what she was told, what the server's journal
// recorded and what her repositories hold.
class MailInvitationsTest : public TwoClientsFixture {
  protected:
    // All invitations carry the same id text, which the first test finds again in the request.
    static std::shared_ptr<ExternalInvitation> addressed(const std::string& mail,
                                                         const std::string& nick) {
        auto invitation = std::make_shared<ExternalInvitation>();
        invitation->mail = mail;
        invitation->contactNick = nick;
        invitation->idString = "17";
        return invitation;
    }

    // Alice invites the addresses; the outcome she is told.
    const RecordingRequestDelegate::Outcome& aliceInvites(const std::vector<std::string>& mails) {
        std::vector<std::shared_ptr<ExternalInvitation>> invitations;
        for (const std::string& mail : mails) {
            invitations.push_back(addressed(mail, "Nick of " + mail));
        }
        // The delegate also hears of requests made earlier, such as the loading of the caches, so
        // the wait is for one outcome more than it has now, not for the first one.
        const std::size_t told = alice.delegate->count();
        alice.contacts->sendMailInvitations(invitations, "Join us", alice.delegate);
        EXPECT_TRUE(runUntil([&] { return alice.delegate->count() == told + 1; }));
        return alice.delegate->last();
    }
};

TEST_F(MailInvitationsTest, UnknownAddressesBecomeEventsAndMembersTheirContacts) {
    // Bob must be absent beforehand, or finding him later would not show that the invitation
    // brought him.
    ASSERT_FALSE(alice.contact(kBobId));
    const auto& outcome = aliceInvites({"carol@example.org", kBobLogin});
    ASSERT_TRUE(outcome.succeeded()) << outcome.error->description;
    EXPECT_TRUE(outcome.resultAs<InvitationsSentResult>());

    // Both addresses have to travel in one request, in the order they were given: one journal
    // entry with two invitations.
    const auto sent =
        server().journal().entriesOfKind(OMRequestRoot::kSendMailInvitationsRequestFieldNumber);
    ASSERT_EQ(sent.size(), 1u);
    const auto& request =
        sent[0].request.GetExtension(OMRequestRoot::send_mail_invitations_request);
    EXPECT_EQ(request.message(), "Join us");
    ASSERT_EQ(request.invitations_size(), 2);
    EXPECT_EQ(request.invitations(0).email(), "carol@example.org");
    EXPECT_EQ(request.invitations(0).nick_name(), "Nick of carol@example.org");
    EXPECT_EQ(request.invitations(0).id(), "17");

    // An address without an account is stored under the address itself, where other contact events
    // are found by user id. The cast gives null for a missing event and for one of another class,
    // so the assertion below covers both.
    auto byMail = std::dynamic_pointer_cast<RequestedByMailContactEvent>(
        alice.eventRepository->eventWithId(std::string("carol@example.org")));
    ASSERT_TRUE(byMail);
    EXPECT_EQ(byMail->mail(), "carol@example.org");
    auto bob = alice.contact(kBobId);
    ASSERT_TRUE(bob);
    EXPECT_EQ(bob->login(), kBobLogin);
    ASSERT_TRUE(bob->groupId());
    EXPECT_EQ(bob->groupId()->type(), 2) << "a request sent in the application";
}

TEST_F(MailInvitationsTest, AContactAlreadyCachedIsKeptAsItIs) {
    makeContacts();
    // A fatal failure inside makeContacts leaves only that helper, so the test has to stop itself
    // here.
    ASSERT_FALSE(HasFatalFailure());
    auto cached = alice.contact(kBobId);
    ASSERT_TRUE(cached);
    // Bob's presence reaches the new contact after the link; the invitation must not
    // take it back.
    ASSERT_TRUE(runUntil([&] { return cached->presence() == PresenceType::Available; }));
    // -1 stands for "no group", so a group that appears or vanishes also shows as a difference.
    const auto groupBefore = cached->groupId() ? cached->groupId()->type() : -1;
    const auto presenceBefore = cached->presence();

    const auto& outcome = aliceInvites({kBobLogin});
    ASSERT_TRUE(outcome.succeeded()) << outcome.error->description;
    // This compares pointers: the cache must keep the very same object, since whoever already
    // holds it would otherwise watch a contact that is no longer in the cache.
    EXPECT_EQ(alice.contact(kBobId), cached);
    EXPECT_EQ(cached->groupId() ? cached->groupId()->type() : -1, groupBefore);
    EXPECT_EQ(cached->presence(), presenceBefore);
}

TEST_F(MailInvitationsTest, AFailedRequestStoresNothing) {
    ombrel::server::RequestAction refusal;
    refusal.kind = ombrel::server::RequestAction::Kind::Error;
    // Calling the mutable accessor is enough to mark the extension as present, even though none of
    // its fields is set.
    refusal.error.MutableExtension(OMResponseRoot::not_authorized_error_response);
    // The refusal is meant for a single request, the one sent next, so it has to be scripted
    // before alice invites.
    refusal.times = 1;
    server().script().set(OMRequestRoot::kSendMailInvitationsRequestFieldNumber, refusal);
    const auto& outcome = aliceInvites({"carol@example.org", kBobLogin});
    ASSERT_FALSE(outcome.succeeded());
    // Both outcomes of a successful run are ruled out: the event for the unknown address and the
    // contact for the member.
    EXPECT_FALSE(alice.eventRepository->eventWithId(std::string("carol@example.org")));
    EXPECT_FALSE(alice.contact(kBobId));
}

}  // namespace
}  // namespace ombrel::testing
