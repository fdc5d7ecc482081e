// The address-book import end to end: the persons read from the test's vCard folder,
// sent to the stand-in, the members made contacts through the pushes, the
// non-members back with their pictures; a second launch, no access, failures.
#include "core/connection/events/ContactsMatchedMonitorEvent.h"
#include "core/connection/events/ContactsSyncInProgressMonitorEvent.h"
#include "core/services/AddressBookContactImporter.h"
#include "core/services/AvatarImage.h"
#include "core/services/PersistenceService.h"
#include "tests/core/connection/support/RecordingBusListener.h"
#include "tests/core/importers/ImportFixture.h"
#include "tests/support/Base64Text.h"
#include "toolkit/KTEventBus.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

namespace ombrel::testing {
namespace {

constexpr int kPeople = 50;
constexpr int kBobIndex = 17;  // bob's address on this card: a member

// A 2 by 2 picture with all 16 bytes set to the shade. The cards use their index as the shade, so
// two persons' pictures differ and a mix-up shows.
std::string pngPhoto(std::uint8_t shade) {
    AvatarImage::Pixels pixels;
    pixels.width = 2;
    pixels.height = 2;
    pixels.rgba.assign(2 * 2 * 4, shade);
    return AvatarImage::encodePng(pixels).value();
}

// Every tenth person and the ones from 20 to 24 have no picture; the others one of
// their own.
bool hasPicture(int index) {
    // Without a picture are 0, 10, 20 to 24, 30 and 40, nine of the fifty; the other 41 have one,
    // bob's card 17 among them.
    return index % 10 != 0 && (index < 20 || index > 24);
}

// Everything in the card derives from the index, so that a test can work out what to expect: 7
// gives the UID person-7, the name Given7 Family7 and the phone +1 555 017. The index is later
// read back from the UID, so its "person-" prefix must keep its seven characters.
std::string person(int index) {
    const std::string n = std::to_string(index);
    std::string card = "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:person-" + n + "\r\nN:Family" + n +
                       ";Given" + n + ";;;\r\n";
    // One card carries the address of a member; the others have addresses that the test server
    // matches with nobody.
    card += index == kBobIndex ? "EMAIL:bob@example.org\r\n"
                               : "EMAIL:person" + n + "@outside.example\r\n";
    card += "TEL;TYPE=CELL:+1 555 01" + n + "\r\n";
    if (hasPicture(index)) {
        card +=
            "PHOTO;ENCODING=b;TYPE=PNG:" + base64Text(pngPhoto(static_cast<std::uint8_t>(index))) +
            "\r\n";
    }
    return card + "END:VCARD\r\n";
}

class AddressBookImportTest : public ImportFixture {
  protected:
    void SetUp() override {
        ImportFixture::SetUp();
        // A failed ASSERT in the base set-up only leaves that function, so without this check the
        // lines below would go on with a core that is not ready.
        if (HasFatalFailure()) {
            return;
        }
        // Two files: the folder is read in name order.
        std::string first;
        std::string second;
        // Cards 0 to 29 go into a.vcf and 30 to 49 into b.vcf. Read in name order they give the
        // indices 0 to 49 in sequence, which the test of the sent contacts relies on.
        for (int index = 0; index < kPeople; ++index) {
            (index < 30 ? first : second) += person(index);
        }
        std::ofstream(addressBookFolder() / "a.vcf", std::ios::binary) << first;
        std::ofstream(addressBookFolder() / "b.vcf", std::ios::binary) << second;
        importer = object<AddressBookContactImporter>();
        // As the screen does: it follows the two bus events from the import's start.
        delegate->onBegin = [this] {
            // Made at the first begin and then kept, so a second launch in the same test adds to
            // the same recording rather than starting a new one.
            if (!listener) {
                listener = testpeer::RecordingBusListener::following(
                    *object<KTEventBus>(), {ContactsSyncInProgressMonitorEvent::classEventType(),
                                            ContactsMatchedMonitorEvent::classEventType()});
            }
        };
    }

    void TearDown() override {
        // The importer is let go before the base takes down the core it came from.
        importer.reset();
        ImportFixture::TearDown();
    }

    // What the server received, in the form of its journal's entries of this one request kind;
    // their number tells how often an import really sent.
    std::vector<ombrel::server::JournalEntry> syncRequests() {
        return server().journal().entriesOfKind(
            OMRequestRoot::kAddressBookContactSyncRequestFieldNumber);
    }

    std::shared_ptr<AddressBookContactImporter> importer;
    std::shared_ptr<RecordingImporterDelegate> delegate =
        std::make_shared<RecordingImporterDelegate>();
    // Null until the delegate hears its first begin.
    std::shared_ptr<testpeer::RecordingBusListener> listener;
};

TEST_F(AddressBookImportTest, MembersBecomeContactsAndNonMembersComeBackWithTheirPictures) {
    // False before the first launch; the end of this test finds it true after a completed one.
    EXPECT_FALSE(importer->needsLaunch());
    importer->launchImportWithDelegate(delegate);
    ASSERT_TRUE(runUntil([&] { return delegate->count("result") == 1; }));
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"begin", "result"}));

    // What went out: every person in order under a unique decimal sync id, no guid.
    const auto requests = syncRequests();
    // All fifty persons travel in a single request, not in batches.
    ASSERT_EQ(requests.size(), 1U);
    const auto& sent =
        requests[0].request.GetExtension(OMRequestRoot::address_book_contact_sync_request);
    ASSERT_EQ(sent.external_contacts_size(), kPeople);
    std::set<std::string> ids;
    for (int index = 0; index < kPeople; ++index) {
        const OMExternalContact& contact = sent.external_contacts(index);
        SCOPED_TRACE(index);
        EXPECT_EQ(contact.nick_name(),
                  "Given" + std::to_string(index) + " Family" + std::to_string(index));
        // Fatal, as are the checks of the list sizes, because the next lines read element 0, which
        // must exist.
        ASSERT_EQ(contact.email_size(), 1);
        ASSERT_EQ(contact.phone_number_size(), 1);
        EXPECT_EQ(contact.phone_number(0), "+1 555 01" + std::to_string(index));
        EXPECT_FALSE(contact.has_guid());
        // Reading the id as a number and writing it again must give the same text: "12" passes,
        // "012" would come back as "12" and fail, and a text without a leading number would throw.
        EXPECT_EQ(contact.id(), std::to_string(std::stoll(contact.id())));
        ids.insert(contact.id());
    }
    // The set drops duplicates, so fifty entries mean fifty different ids.
    EXPECT_EQ(ids.size(), static_cast<std::size_t>(kPeople));
    EXPECT_EQ(sent.country_code(), "");

    // The members through the pushes: bob is a contact, and the screen heard both events.
    ASSERT_TRUE(
        runUntil([&] { return contactRepository->contactWithId(std::string(kBobId)) != nullptr; }));
    ASSERT_TRUE(listener);
    // The pushes come apart from the answer, so the events are waited for on their own. Their
    // order is checked too: the progress with the total of 50, then the matched contacts.
    auto events = listener->waitFor(2);
    ASSERT_EQ(events.size(), 2U);
    auto progress = std::dynamic_pointer_cast<const ContactsSyncInProgressMonitorEvent>(events[0]);
    ASSERT_TRUE(progress);
    EXPECT_EQ(progress->totalContactsCount, kPeople);
    auto matched = std::dynamic_pointer_cast<const ContactsMatchedMonitorEvent>(events[1]);
    ASSERT_TRUE(matched);
    // The one entry is the card with bob's address.
    ASSERT_EQ(matched->unknownContacts.size(), 1U);
    EXPECT_EQ(matched->source, 1);

    const auto& result = delegate->results.front();
    // The counts add up: 50 scanned are 1 matched and 49 without an account.
    EXPECT_EQ(result->scannedContactsCount, kPeople);
    EXPECT_EQ(result->matchedContactsCount, 1);
    EXPECT_EQ(result->nonOmbrelContactsCount, kPeople - 1);
    ASSERT_TRUE(importer->nonMatchedContacts());
    const auto nonMembers = importer->nonMatchedContacts().value();
    ASSERT_EQ(nonMembers.size(), static_cast<std::size_t>(kPeople - 1));
    for (const auto& contact : nonMembers) {
        // The person of that sync id: its picture, or none.
        const auto& persons = importer->contacts();
        // The contact id of a non-member is the sync id its person was sent under. That id is the
        // way back to the picture, which is compared below.
        auto person = std::find_if(persons.begin(), persons.end(), [&](const auto& p) {
            return p->syncId() == contact->contactId();
        });
        ASSERT_NE(person, persons.end());
        // Drops "person-", so person-42 gives 42, the index from which the expected picture is
        // made again.
        const int index = std::stoi((*person)->contactId().substr(7));
        SCOPED_TRACE(index);
        EXPECT_EQ(contact->mails(), (*person)->emails());
        EXPECT_EQ(contact->avatar(),
                  hasPicture(index) ? pngPhoto(static_cast<std::uint8_t>(index)) : "");
    }
    EXPECT_TRUE(importer->canInvite());
    EXPECT_TRUE(importer->needsLaunch());
}

TEST_F(AddressBookImportTest, ASecondLaunchSendsTheSamePersonsWithoutReadingAgain) {
    importer->launchImportWithDelegate(delegate);
    ASSERT_TRUE(runUntil([&] { return delegate->count("result") == 1; }));
    // The address book changes in between; the import keeps what it read.
    std::filesystem::remove(addressBookFolder() / "b.vcf");
    std::ofstream(addressBookFolder() / "a.vcf", std::ios::binary) << person(99);

    importer->launchImportWithDelegate(delegate);
    ASSERT_TRUE(runUntil([&] { return delegate->count("result") == 2; }));
    const auto requests = syncRequests();
    ASSERT_EQ(requests.size(), 2U);
    const auto& first =
        requests[0].request.GetExtension(OMRequestRoot::address_book_contact_sync_request);
    const auto& second =
        requests[1].request.GetExtension(OMRequestRoot::address_book_contact_sync_request);
    // Equal bytes cover the sync ids as well: the second launch sends the same ids, not newly made
    // ones.
    EXPECT_EQ(first.SerializeAsString(), second.SerializeAsString());
    // Bob was a contact by then.
    EXPECT_EQ(delegate->results[1]->matchedContactsCount, 1);
    // Bob still counts as matched but no longer as new.
    EXPECT_EQ(delegate->results[1]->newContactsCount, 0);
}

TEST_F(AddressBookImportTest, ALaunchDuringAnImportHearsItsEnd) {
    auto later = std::make_shared<RecordingImporterDelegate>();
    importer->launchImportWithDelegate(delegate);
    // Launched before the first import has ended: the new delegate takes the place of the earlier
    // one and gets a begin of its own.
    importer->launchImportWithDelegate(later);
    ASSERT_TRUE(runUntil([&] { return later->count("result") == 1; }));
    // Leaves time for a second request to reach the server; counting at once could miss it.
    runFor(std::chrono::milliseconds(200));
    EXPECT_EQ(syncRequests().size(), 1U);
    EXPECT_EQ(later->calls, (std::vector<std::string>{"begin", "result"}));
    // The earlier delegate heard its begin and nothing after it.
    EXPECT_EQ(delegate->calls, std::vector<std::string>{"begin"});
}

TEST_F(AddressBookImportTest, AnUnreadableSourceTellsTheAlertAndSendsNothing) {
    // The container hands out this same settings object, so the change reaches the importer. It
    // has to come before the launch, which reads the address book.
    addressBook_->source = addressBookFolder() / "missing";
    importer->launchImportWithDelegate(delegate);
    ASSERT_TRUE(runUntil([&] { return alert->shown.size() == 1; }));
    EXPECT_EQ(alert->shown[0][0], "Ombrel does not have access to Contacts.");
    // Nothing signals that no request follows, so the test waits a while before it looks.
    runFor(std::chrono::milliseconds(300));
    EXPECT_TRUE(syncRequests().empty());
    // The import stops with neither a result nor an error for the delegate; the alert is what
    // tells the user, and the importer no longer counts as running.
    EXPECT_EQ(delegate->calls, std::vector<std::string>{"begin"});
    EXPECT_FALSE(importer->isImportRunning());
    EXPECT_TRUE(importer->needsDescription());
    // Marked all the same.
    EXPECT_TRUE(object<PersistenceService>()->hasAlreadySyncAddressBook());
}

TEST_F(AddressBookImportTest, AFailedMatchIsMarkedSyncedAndClearsNothingButTheInvitations) {
    ombrel::server::RequestAction silence;
    silence.kind = ombrel::server::RequestAction::Kind::Silence;
    // Scripted before the launch, so that the request gets no answer and the import ends through
    // the 1500 ms wait the fixture sets.
    server().script().set(OMRequestRoot::kAddressBookContactSyncRequestFieldNumber, silence);

    importer->launchImportWithDelegate(delegate);
    ASSERT_TRUE(runUntil([&] { return delegate->count("error") == 1; }));
    EXPECT_EQ(delegate->errors[0].code, 128);
    EXPECT_FALSE(importer->canInvite());
    // The mark is set although the match failed, so it says that a sync was tried, not that it
    // succeeded.
    EXPECT_TRUE(object<PersistenceService>()->hasAlreadySyncAddressBook());
    const auto marked = defaults()->value(PersistenceService::kAddressBookSyncKey);
    ASSERT_TRUE(marked);
    // The stored value contains alice's id, so the mark tells which user it was made for.
    EXPECT_NE(marked->dump().find(kAliceId), std::string::npos);
    // The web cookies are the networks' matter.
    EXPECT_EQ(cookies->deletions, 0);
}

}  // namespace
}  // namespace ombrel::testing
