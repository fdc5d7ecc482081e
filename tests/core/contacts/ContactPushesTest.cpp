// What the stand-in pushes about contacts, imports and the feed does to the
// client's caches, its bus and its observers.
#include "core/connection/events/ContactsMatchedMonitorEvent.h"
#include "core/connection/events/ContactsSyncInProgressMonitorEvent.h"
#include "core/model/EventMapper.h"
#include "core/repositories/EventRepository.h"
#include "tests/core/connection/support/RecordingBusListener.h"
#include "tests/core/contacts/TwoClientsFixture.h"
#include "tests/core/support/RecordingUpdateDelegate.h"

namespace ombrel::testing {
namespace {

// Each test plays the server: it fills one extension of an OMPushUp, sends it to alice and runs
// the loop until the effect shows. Delivery is not immediate, so a check straight after
// pushToAlice could still see the old state.
class ContactPushesTest : public TwoClientsFixture {
  protected:
    void pushToAlice(const OMPushUp& push) { server().pushToUser(wireId(kAliceId), push); }

    static OMShortProfile member(const KTGUID& id, const std::string& nick) {
        OMShortProfile profile;
        profile.set_user_id(KTGUID::dataWithGUID(id));
        profile.set_nickname(nick);
        return profile;
    }
};

TEST_F(ContactPushesTest, ProfileAndAvatarChangesReachTheContactInOneBatchEach) {
    makeContacts();
    // The presences the server sends the new contacts come first.
    runFor(std::chrono::milliseconds(100));
    auto bobAtAlice = alice.contact(kBobId);
    auto updates = std::make_shared<RecordingUpdateDelegate>();
    // The delegate is attached only after the wait above, because a presence change arriving now
    // would count as a batch and satisfy the first wait before the profile push had done anything.
    bobAtAlice->addDelegate(updates);

    OMPushUp profilePush;
    auto* profile = profilePush.MutableExtension(OMPushUpRoot::profile_updated_push_up);
    profile->set_user_id(wireId(kBobId));
    profile->mutable_profile()->set_firstname("Robert");
    pushToAlice(profilePush);
    // The count is compared for equality, so a push that caused two batches at once would step
    // past the value and fail the wait.
    ASSERT_TRUE(runUntil([&] { return updates->batches == 1; }));
    ASSERT_TRUE(bobAtAlice->profile());
    EXPECT_EQ(bobAtAlice->profile()->firstName(), "Robert");
    // The nested profile carries nothing but a first name, so the user id must have been copied
    // from the outer push message.
    EXPECT_EQ(bobAtAlice->profile()->userId(), guid(kBobId));

    const KTGUID photo = KTGUID::random();
    OMPushUp avatarPush;
    auto* avatar = avatarPush.MutableExtension(OMPushUpRoot::avatar_updated_push_up);
    avatar->set_user_id(wireId(kBobId));
    avatar->set_photo_id(KTGUID::dataWithGUID(photo));
    pushToAlice(avatarPush);
    ASSERT_TRUE(runUntil([&] { return updates->batches == 2; }));
    EXPECT_EQ(bobAtAlice->profile()->photoId(), photo);
    // The whole list is compared, so any further property name recorded beside "Avatar" would fail
    // the test.
    EXPECT_EQ(updates->properties, std::vector<std::string>{"Avatar"});
}

TEST_F(ContactPushesTest, ImportPushesPublishStoreAndTellTheObservers) {
    makeContacts();
    auto bus = alice.object<KTEventBus>();
    // The listener follows both event types before the first push goes out, so neither event can
    // slip by unrecorded.
    auto listener = testpeer::RecordingBusListener::following(
        *bus, {ContactsSyncInProgressMonitorEvent::classEventType(),
               ContactsMatchedMonitorEvent::classEventType()});

    OMPushUp progress;
    auto* scanned = progress.MutableExtension(OMPushUpRoot::contacts_sync_in_progress_push_up);
    scanned->set_nb_scanned_contacts(3);
    scanned->set_nb_total_contacts(10);
    pushToAlice(progress);

    const KTGUID fresh = KTGUID::random();
    OMPushUp matches;
    auto* matched = matches.MutableExtension(OMPushUpRoot::contacts_matched_push_up);
    matched->set_external_network(OM_EXTERNAL_NETWORK_FACEBOOK);
    // One entry of each kind is sent: the newcomer without the flag, and bob, who is flagged and
    // already a contact. A wrong split would show up below as two entries on one side and none on
    // the other.
    auto* first = matched->add_contacts_matched();
    *first->mutable_short_profile() = member(fresh, "newcomer");
    auto* known = matched->add_contacts_matched();
    *known->mutable_short_profile() = member(guid(kBobId), "bob");
    known->set_is_already_contact(true);
    pushToAlice(matches);

    // The bus events come on the main thread, with the pushes.
    ASSERT_TRUE(runUntil([&] { return listener->types().size() == 2; }));
    auto events = listener->waitFor(2);
    // Events are expected in the order of their pushes. Sending the matches first would make both
    // casts return null.
    auto sync = std::dynamic_pointer_cast<const ContactsSyncInProgressMonitorEvent>(events[0]);
    ASSERT_TRUE(sync);
    EXPECT_EQ(sync->scannedContactsCount, 3);
    EXPECT_EQ(sync->totalContactsCount, 10);
    auto found = std::dynamic_pointer_cast<const ContactsMatchedMonitorEvent>(events[1]);
    ASSERT_TRUE(found);
    ASSERT_EQ(found->unknownContacts.size(), 1U);
    EXPECT_EQ(found->unknownContacts.front()->nickName(), "newcomer");
    EXPECT_EQ(found->knownContacts.size(), 1U);
    // The source is the push's external network converted to the client's own numbering.
    EXPECT_EQ(found->source, 2);
    // A match is only announced, not stored. Absence cannot be waited for as a condition, so the
    // loop runs a little longer to give a mistaken store the time to happen.
    runFor(std::chrono::milliseconds(50));
    EXPECT_EQ(alice.contactRepository->contactWithId(fresh.string()), nullptr);

    // The next three pushes go out back to back and are checked by one wait, as they touch
    // different people and none depends on another. Random ids keep them clear of the contacts
    // made at the start.
    const KTGUID added = KTGUID::random();
    OMPushUp addedPush;
    auto* contacts = addedPush.MutableExtension(OMPushUpRoot::contacts_added_push_up);
    *contacts->add_contacts()->mutable_contact() = member(added, "imported");
    pushToAlice(addedPush);

    const KTGUID registered = KTGUID::random();
    OMPushUp registeredPush;
    auto* user = registeredPush.MutableExtension(OMPushUpRoot::user_registered_push_up);
    user->set_user_id(KTGUID::dataWithGUID(registered));
    user->set_nickname("joined");
    user->set_login("joined@example.org");
    pushToAlice(registeredPush);

    OMPushUp suggestions;
    *suggestions.MutableExtension(OMPushUpRoot::contacts_suggestion_push_up)
         ->add_suggested_contacts() = member(fresh, "newcomer");
    pushToAlice(suggestions);

    ASSERT_TRUE(runUntil([&] {
        return alice.contactRepository->contactWithId(added.string()) &&
               alice.contactRepository->contactWithId(registered.string()) &&
               !alice.observer->suggestions.empty();
    }));
    EXPECT_EQ(alice.contactRepository->contactWithId(registered.string())->login(),
              "joined@example.org");
    // The outer list has an entry for each call to the observer, the inner one the contacts of
    // that call. The size is asserted first because front() on an empty list is undefined.
    ASSERT_EQ(alice.observer->suggestions.front().size(), 1U);
    EXPECT_EQ(alice.observer->suggestions.front().front()->nickName(), "newcomer");
}

TEST_F(ContactPushesTest, InvitationsOfOutsidersAreStoredAndReplacedWhenTheyRegister) {
    const KTGUID outsider = KTGUID::random();
    OMPushUp sent;
    auto* invitation = sent.MutableExtension(OMPushUpRoot::own_external_invitations_sent_push_up)
                           ->add_external_contact_requested_event();
    invitation->set_utc_timestamp(1000);
    invitation->mutable_external_contact()->set_guid(KTGUID::dataWithGUID(outsider));
    invitation->mutable_external_contact()->add_email("out@example.org");
    pushToAlice(sent);
    ASSERT_TRUE(
        runUntil([&] { return alice.eventRepository->eventWithId(outsider.string()) != nullptr; }));
    // The cast checks the concrete class of the event, which the lookup by id alone does not
    // reveal.
    EXPECT_TRUE(std::dynamic_pointer_cast<ExternalContactRequestedEvent>(
        alice.eventRepository->eventWithId(outsider.string())));

    // The person gets a new id on registering, so the push names both: the old guid finds the
    // stored invitation, and the contact supplies the key of its successor.
    const KTGUID joined = KTGUID::random();
    OMPushUp registered;
    auto* push = registered.MutableExtension(OMPushUpRoot::external_contact_registered_push_up);
    push->mutable_old_external_contact()->set_guid(KTGUID::dataWithGUID(outsider));
    *push->mutable_contact() = member(joined, "outsider");
    pushToAlice(registered);
    ASSERT_TRUE(
        runUntil([&] { return alice.eventRepository->eventWithId(joined.string()) != nullptr; }));
    // There is no second wait here, so the old entry must be gone by the time the new one can be
    // found. Storing first and removing in a later turn of the loop could fail this check.
    EXPECT_EQ(alice.eventRepository->eventWithId(outsider.string()), nullptr);
    // The class changes along with the key, so the invitation is replaced by another object and
    // not edited in place. A pointer to the old event would not follow the change.
    EXPECT_TRUE(std::dynamic_pointer_cast<RequestedInAppContactEvent>(
        alice.eventRepository->eventWithId(joined.string())));
}

TEST_F(ContactPushesTest, TheFeedFollowsItsAddedUpdatedAndDeletedPushes) {
    // Loaded and empty, as the feed's own load leaves it.
    auto feed = alice.object<EventRepository>();
    feed->populateWithObjects({});

    // All three pushes use this one id, so the update and the deletion have to find the entry that
    // the first push created.
    const KTGUID id = KTGUID::random();
    auto event = [&](OMEventType type, std::int64_t timestamp) {
        OMEvent made;
        made.set_id(KTGUID::dataWithGUID(id));
        made.set_type(type);
        made.set_timestamp(timestamp);
        auto* param = made.add_params();
        param->set_key("ContactId");
        param->set_value("ab-cd");
        return made;
    };
    OMPushUp added;
    *added.MutableExtension(OMPushUpRoot::event_added_push_up)->add_event_added() =
        event(OM_EVENT_TYPE_CONTACT_JOINED, 1000);
    pushToAlice(added);
    ASSERT_TRUE(runUntil([&] { return feed->eventWithId(id.string()) != nullptr; }));
    auto cached = feed->eventWithId(id.string());
    EXPECT_EQ(cached->type(), 8);
    // The "ContactId" parameter becomes the associated id in upper case, "ab-cd" turning into
    // "AB-CD". Code that compares it with the wire spelling would find no match.
    EXPECT_EQ(cached->associatedId(), "AB-CD");

    OMPushUp updated;
    *updated.MutableExtension(OMPushUpRoot::event_updated_push_up)->add_event_updated() =
        event(OM_EVENT_TYPE_INVITATION_ACCEPTED, 2000);
    pushToAlice(updated);
    // This reads the pointer taken before the update, so the cached object itself has to change
    // from 8 to 12. A fresh object put in its place would leave this one at 8 and the wait would
    // time out.
    ASSERT_TRUE(runUntil([&] { return cached->type() == 12; }));
    EXPECT_EQ(cached->title(), "Invitation Accepted");

    OMPushUp deleted;
    // A deletion carries ids only, as bytes. The test still holds the event through cached, so
    // only the lookup can show that the feed dropped it.
    deleted.MutableExtension(OMPushUpRoot::event_deleted_push_up)
        ->add_event_ids(KTGUID::dataWithGUID(id));
    pushToAlice(deleted);
    ASSERT_TRUE(runUntil([&] { return feed->eventWithId(id.string()) == nullptr; }));
}

}  // namespace
}  // namespace ombrel::testing
