// Contact requests between two clients over the stand-in: asking, accepting,
// declining and removing, each side's caches and observers, and presence between
// contacts.
#include "core/model/Groups.h"
#include "core/model/PresenceType.h"
#include "core/requests/ProfileRequests.h"
#include "core/services/MessagingService.h"
#include "tests/core/contacts/TwoClientsFixture.h"

namespace ombrel::testing {
namespace {

class ContactRequestsTest : public TwoClientsFixture {
  protected:
    // Alice asks bob; bob's core has stored the received request when it returns.
    void aliceAsksBob() {
        // A failed ASSERT in this helper leaves the helper but not the calling test, which is why
        // tests look up the stored event and check it again.
        alice.contacts->addContact(guid(kBobId), alice.delegate);
        ASSERT_TRUE(runUntil([&] { return bob.event(kAliceId) != nullptr; }));
        // Waiting for three delegate calls lets the request's own callbacks pass, so that last()
        // and counts taken afterwards do not refer to an earlier step.
        ASSERT_TRUE(runUntil([&] { return alice.delegate->count() >= 3; }));
    }
};

TEST_F(ContactRequestsTest, AskingStoresAPendingRequestOnBothSidesAndNoContact) {
    aliceAsksBob();
    ASSERT_TRUE(alice.delegate->last().succeeded());
    auto added = alice.delegate->last().resultAs<ContactResult>();
    ASSERT_TRUE(added && added->contact);
    // The result hands back a contact marked as requested, yet alice's cache has none for bob, as
    // checked below. Until he accepts, only the event stands for him.
    EXPECT_EQ(added->contact->groupId()->type(), Groups::RequestedInApp);

    // Each side files the event under the other person's id: alice's under bob's, bob's under
    // alice's.
    auto sent = std::dynamic_pointer_cast<RequestedInAppContactEvent>(alice.event(kBobId));
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->contactType(), ContactEvent::Pending);
    EXPECT_EQ(sent->profile()->nickName(), "bob");
    EXPECT_EQ(alice.contact(kBobId), nullptr);

    auto received = std::dynamic_pointer_cast<ReceivedContactEvent>(bob.event(kAliceId));
    ASSERT_TRUE(received);
    EXPECT_EQ(received->contactType(), ContactEvent::Pending);
    ASSERT_EQ(bob.observer->received.size(), 1U);
    // Pointers are compared, so the observer must receive the cached event itself and not an equal
    // copy.
    EXPECT_EQ(bob.observer->received.front(), received);
}

TEST_F(ContactRequestsTest, AcceptingMakesEachTheOthersContact) {
    aliceAsksBob();
    auto received = std::dynamic_pointer_cast<ReceivedContactEvent>(bob.event(kAliceId));
    ASSERT_TRUE(received);
    received->accept(bob.delegate);

    ASSERT_TRUE(runUntil([&] { return bob.contact(kAliceId) && alice.contact(kBobId); }));
    // The contacts and the event states are waited for separately, because a contact may appear
    // before its request is marked accepted. The pointer fetched before accept() must show the
    // change, so the event is updated in place.
    ASSERT_TRUE(runUntil([&] {
        return received->contactType() == ContactEvent::Accepted &&
               alice.event(kBobId)->contactType() == ContactEvent::Accepted;
    }));
    EXPECT_EQ(bob.contact(kAliceId)->nickName(), "alice");
    EXPECT_EQ(alice.contact(kBobId)->nickName(), "bob");
    // Bob's own acceptance comes back to his sessions.
    EXPECT_TRUE(runUntil([&] { return !bob.observer->accepted.empty(); }));
    EXPECT_EQ(bob.observer->accepted.front(), received);
}

TEST_F(ContactRequestsTest, DecliningMarksTheRequestAndMakesNoContact) {
    aliceAsksBob();
    auto received = std::dynamic_pointer_cast<ReceivedContactEvent>(bob.event(kAliceId));
    ASSERT_TRUE(received);
    // The delegate has already been called before this point in some tests, so the count is taken
    // first and the wait looks for one more call. Without it, last() could return an old answer.
    const std::size_t before = bob.delegate->count();
    received->decline(bob.delegate);
    ASSERT_TRUE(runUntil([&] { return bob.delegate->count() > before; }));
    EXPECT_TRUE(bob.delegate->last().succeeded());
    EXPECT_EQ(received->contactType(), ContactEvent::Declined);
    EXPECT_EQ(bob.contact(kAliceId), nullptr);
    EXPECT_TRUE(runUntil([&] { return !bob.observer->declined.empty(); }));

    // Declined once, the request is gone on the server: a second decline is refused
    // and leaves the event as it was.
    received->decline(bob.delegate);
    ASSERT_TRUE(runUntil([&] { return bob.delegate->count() > before + 1; }));
    EXPECT_FALSE(bob.delegate->last().succeeded());
    EXPECT_EQ(received->contactType(), ContactEvent::Declined);
}

TEST_F(ContactRequestsTest, RemovingTakesTheContactAwayOnBothSides) {
    aliceAsksBob();
    std::dynamic_pointer_cast<ReceivedContactEvent>(bob.event(kAliceId))->accept(bob.delegate);
    ASSERT_TRUE(runUntil([&] { return bob.contact(kAliceId) && alice.contact(kBobId); }));

    const std::size_t before = alice.delegate->count();
    alice.contact(kBobId)->removeWithDelegate(alice.delegate);
    ASSERT_TRUE(runUntil([&] { return alice.delegate->count() > before; }));
    EXPECT_TRUE(alice.delegate->last().succeeded());
    EXPECT_EQ(alice.contact(kBobId), nullptr);
    // Alice's contact is gone once her delegate is answered. Bob made no request, so his side
    // changes when the server's news arrives and has to be waited for.
    EXPECT_TRUE(runUntil([&] { return bob.contact(kAliceId) == nullptr; }));
}

TEST_F(ContactRequestsTest, ARefusedRemovalKeepsTheContact) {
    // Bob is no contact of alice's on the server, so the server refuses.
    auto stranger = Contact::fromProtocolShortprofile(
        *OMShortProfile::builder().setUserId(wireId(kBobId)).setNickname("bob").build(),
        alice.object<Contact>());
    // Adding the contact straight to the cache bypasses the server, which gives the client a
    // contact that the server does not know.
    alice.contactRepository->addObject(stranger);
    const std::size_t before = alice.delegate->count();
    stranger->removeWithDelegate(alice.delegate);
    ASSERT_TRUE(runUntil([&] { return alice.delegate->count() > before; }));
    EXPECT_FALSE(alice.delegate->last().succeeded());
    // The same object must still be cached, so a client that removed the contact and then built a
    // new one would fail.
    EXPECT_EQ(alice.contact(kBobId), stranger);
}

TEST_F(ContactRequestsTest, BusyTravelsAsTheProtocolsNumberAndReadsBusyAtTheContact) {
    aliceAsksBob();
    std::dynamic_pointer_cast<ReceivedContactEvent>(bob.event(kAliceId))->accept(bob.delegate);
    ASSERT_TRUE(runUntil([&] { return alice.contact(kBobId) != nullptr; }));

    // The request takes the client's number for Busy. It is converted on its way to the protocol
    // and again at alice's end, so a single missing conversion would show her another presence.
    auto request = std::make_shared<UpdatePresenceRequest>();
    request->wantedPresence = PresenceType::Busy;
    bob.object<MessagingService>()->processAsyncOneWayRequest(request, bob.delegate);
    ASSERT_TRUE(runUntil([&] { return alice.contact(kBobId)->presence() == PresenceType::Busy; }));
    // The number sent is checked directly as well, since a round trip would also succeed if both
    // conversions were wrong in the same way.
    EXPECT_EQ(PresenceType::toPresenceStatus(PresenceType::Busy), 2);
}

}  // namespace
}  // namespace ombrel::testing
