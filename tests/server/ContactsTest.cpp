/*
 * Follows a contact request between two accounts through acceptance, decline and removal. A step
 * is checked by the response to the one who acts, by the push to the other side, or by what a
 * later load returns. The helpers only build the function that fills a request, and the connection
 * it is passed to decides who is asking. Presence pushes are taken in order, so a skipped wait
 * would shift the later checks.
 */
#include "tests/server/ServerFixture.h"

namespace {

using ombrel::testing::errorKind;
using ombrel::testing::ServerFixture;

class ContactsTest : public ServerFixture {
  protected:
    // The id is captured by value, because the returned function is used after the argument may be
    // gone.
    static std::function<void(OMRequest&)> ask(const std::string& id) {
        return [id](OMRequest& r) {
            r.MutableExtension(OMRequestRoot::contact_subscription_request)->set_contact_id(id);
        };
    }
    static std::function<void(OMRequest&)> accept(const std::string& id) {
        return [id](OMRequest& r) {
            r.MutableExtension(OMRequestRoot::accept_contact_subscription_request)
                ->set_contact_id(id);
        };
    }
    static std::function<void(OMRequest&)> loadContacts() {
        // The request has no fields to set. Touching the extension is enough to mark it as
        // present, and that tells the server what is asked.
        return [](OMRequest& r) { r.MutableExtension(OMRequestRoot::load_contacts_request); };
    }
};

TEST_F(ContactsTest, TwoAccountsBecomeContactsAndSeeEachOthersPresence) {
    auto alice = loggedIn(kAliceLogin, kAlicePassword);
    auto bob = loggedIn(kBobLogin, kBobPassword);

    auto asked = alice->request(ask(bobId));
    ASSERT_TRUE(asked && asked->HasExtension(OMResponseRoot::contact_subscribed_response));
    const auto& subscribed = asked->GetExtension(OMResponseRoot::contact_subscribed_response);
    EXPECT_EQ(subscribed.contact().user_id(), bobId);
    // Until bob accepts, he stands in alice's group of sent invitations; the load near the end
    // finds him in the default group.
    EXPECT_EQ(subscribed.group_id().type(), OM_GROUP_TYPE_INVITATIONS_SENT);

    auto received = bob->waitForPush(OMPushUpRoot::kContactSubscriptionReceivedPushUpFieldNumber);
    ASSERT_TRUE(received);
    EXPECT_EQ(received->GetExtension(OMPushUpRoot::contact_subscription_received_push_up)
                  .sender()
                  .user_id(),
              aliceId);
    // A request received is an invitation; the one sent, a requested event, and
    // the asker's sessions hear of their own request.
    auto loadEvents = [](OMRequest& r) {
        r.MutableExtension(OMRequestRoot::load_contact_events_request);
    };
    // One request is seen from two sides: bob has 1 invitation and 0 requested events, while alice
    // has 1 requested event.
    auto events = bob->request(loadEvents);
    const auto& bobsEvents = events->GetExtension(OMResponseRoot::contact_events_loaded_response);
    EXPECT_EQ(bobsEvents.contact_invitation_event_size(), 1);
    EXPECT_EQ(bobsEvents.contact_requested_event_size(), 0);
    auto sent = alice->request(loadEvents);
    EXPECT_EQ(sent->GetExtension(OMResponseRoot::contact_events_loaded_response)
                  .contact_requested_event_size(),
              1);
    // Alice gets this push besides the response to her request.
    EXPECT_TRUE(alice->waitForPush(OMPushUpRoot::kOwnContactSubscribedPushUpFieldNumber));

    auto accepted = bob->request(accept(aliceId));
    ASSERT_TRUE(accepted &&
                accepted->HasExtension(OMResponseRoot::contact_subscription_accepted_response));
    EXPECT_EQ(accepted->GetExtension(OMResponseRoot::contact_subscription_accepted_response)
                  .contact()
                  .user_id(),
              aliceId);
    // The acceptance is pushed to both sides under different kinds: bob hears of his own act,
    // alice of bob's.
    EXPECT_TRUE(bob->waitForPush(OMPushUpRoot::kOwnContactSubscriptionAcceptedPushUpFieldNumber));
    auto acceptedPush =
        alice->waitForPush(OMPushUpRoot::kContactSubscriptionAcceptedPushUpFieldNumber);
    ASSERT_TRUE(acceptedPush);
    EXPECT_EQ(acceptedPush->GetExtension(OMPushUpRoot::contact_subscription_accepted_push_up)
                  .contact()
                  .user_id(),
              bobId);

    // Each sees the other's presence once they are contacts.
    auto bobSeen = alice->waitForPush(OMPushUpRoot::kPresenceUpdatedPushUpFieldNumber);
    // Neither has set a presence or asked for the other's: the acceptance alone sends them, and a
    // logged-in user counts as available.
    auto aliceSeen = bob->waitForPush(OMPushUpRoot::kPresenceUpdatedPushUpFieldNumber);
    ASSERT_TRUE(bobSeen && aliceSeen);
    const auto& ofBob = bobSeen->GetExtension(OMPushUpRoot::presence_updated_push_up);
    EXPECT_EQ(ofBob.user_id(), bobId);
    EXPECT_EQ(ofBob.presence_status(), OM_PRESENCE_STATUS_AVAILABLE);
    EXPECT_EQ(aliceSeen->GetExtension(OMPushUpRoot::presence_updated_push_up).user_id(), aliceId);

    // A later change reaches the contact, hidden showing as offline.
    bob->request([](OMRequest& r) {
        r.MutableExtension(OMRequestRoot::update_presence_request)
            ->set_presence_status(OM_PRESENCE_STATUS_HIDDEN);
    });
    // The first presence push was taken above, so this one comes from the change. Bob set hidden,
    // but alice is told offline and cannot tell the two apart.
    auto hidden = alice->waitForPush(OMPushUpRoot::kPresenceUpdatedPushUpFieldNumber);
    ASSERT_TRUE(hidden);
    EXPECT_EQ(hidden->GetExtension(OMPushUpRoot::presence_updated_push_up).presence_status(),
              OM_PRESENCE_STATUS_OFFLINE);

    auto contacts = alice->request(loadContacts());
    const auto& list = contacts->GetExtension(OMResponseRoot::contacts_loaded_response);
    ASSERT_EQ(list.contacts_size(), 1);
    EXPECT_EQ(list.contacts(0).user_id(), bobId);
    EXPECT_EQ(list.contacts(0).group_id().type(), OM_GROUP_TYPE_DEFAULT);

    // A contact that goes away is seen going offline.
    bob->close();
    // Alice already saw bob as offline while he was hidden, yet his closed connection brings a
    // push of its own.
    auto gone = alice->waitForPush(OMPushUpRoot::kPresenceUpdatedPushUpFieldNumber);
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->GetExtension(OMPushUpRoot::presence_updated_push_up).presence_status(),
              OM_PRESENCE_STATUS_OFFLINE);
}

TEST_F(ContactsTest, DeclineAndRemoveEndTheLink) {
    auto alice = loggedIn(kAliceLogin, kAlicePassword);
    auto bob = loggedIn(kBobLogin, kBobPassword);

    alice->request(ask(bobId));
    auto declined = bob->request([this](OMRequest& r) {
        r.MutableExtension(OMRequestRoot::decline_contact_subscription_request)
            ->set_contact_id(aliceId);
    });
    ASSERT_TRUE(declined && declined->HasExtension(OMResponseRoot::ack_response));
    // Nothing is left to accept.
    auto late = bob->request(accept(aliceId));
    // The decline has removed the request itself, so accepting it now finds nothing.
    EXPECT_EQ(errorKind(*late), OMResponseRoot::kNotFoundErrorResponseFieldNumber);
    // The asker's side is cleared too: no entry for bob stays in her list.
    EXPECT_EQ(alice->request(loadContacts())
                  ->GetExtension(OMResponseRoot::contacts_loaded_response)
                  .contacts_size(),
              0);

    // A decline does not bar a new request. These two steps rebuild the link, and the removal
    // below depends on both.
    alice->request(ask(bobId));
    bob->request(accept(aliceId));
    // The removal comes from bob, who accepted the request, not from alice, who made it.
    auto removed = bob->request([this](OMRequest& r) {
        r.MutableExtension(OMRequestRoot::remove_contact_subscription_request)
            ->set_contact_id(aliceId);
    });
    ASSERT_TRUE(removed && removed->HasExtension(OMResponseRoot::ack_response));
    auto push = alice->waitForPush(OMPushUpRoot::kOwnContactRemovedPushUpFieldNumber);
    ASSERT_TRUE(push);
    // The id is given from the receiver's side: alice is told that bob is gone from her contacts.
    EXPECT_EQ(push->GetExtension(OMPushUpRoot::own_contact_removed_push_up).contact_id(), bobId);
    EXPECT_EQ(alice->request(loadContacts())
                  ->GetExtension(OMResponseRoot::contacts_loaded_response)
                  .contacts_size(),
              0);
}

TEST_F(ContactsTest, UnknownOrOwnIdsAreNotFound) {
    auto alice = loggedIn(kAliceLogin, kAlicePassword);
    // Three ids that cannot become a contact: one that belongs to nobody, alice's own and an empty
    // one. All must be strings for the list's type to be deduced, hence `std::string()` for the
    // empty one.
    for (const std::string& id : {std::string(16, '\x07'), aliceId, std::string()}) {
        auto response = alice->request(ask(id));
        ASSERT_TRUE(response);
        // The three get the same error, so asking for oneself looks no different from asking for
        // an unknown user.
        EXPECT_EQ(errorKind(*response), OMResponseRoot::kNotFoundErrorResponseFieldNumber);
    }
}

}  // namespace
