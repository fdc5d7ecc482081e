/*
 * Runs one import as a chain: a launch starts the named thread, which takes the kept persons or
 * reads and numbers them, posts them to the main queue and hands them to the contact service. The
 * service answers through the two request callbacks, which end the run and tell the delegate. The
 * sync id ties the two halves together: it is set before sending and looked up again when
 * non-members return. running_ is raised before work starts and lowered on each path that ends a
 * run, so a new launch can tell whether to start or to join.
 */
#include "core/services/AddressBookContactImporter.h"

#include "platform/log/Log.h"
#include "platform/runloop/MainQueue.h"
#include "platform/runloop/ThreadName.h"

namespace {

constexpr std::string_view kTag = "AddressBookContactImporter";

// Each person's place in the import, which the server answers a non-member with.
void numbered(const KTAddressBookConnector::Persons& persons) {
    // Ids follow list order from 0, so a list of three persons gets 0, 1 and 2. They stay unique
    // only while one list is numbered as a whole.
    std::int32_t index = 0;
    for (const auto& person : persons) {
        person->setSyncId(index++);
    }
}

}  // namespace

AddressBookContactImporter::~AddressBookContactImporter() {
    // Destroying a std::thread that is still joinable terminates the process. The join waits for a
    // read in progress; an importer that never launched has nothing to join.
    if (reader_.joinable()) {
        reader_.join();
    }
}

std::weak_ptr<AddressBookContactImporter> AddressBookContactImporter::weakSelf() {
    // The importer must already be owned by a shared_ptr, since shared_from_this() throws
    // otherwise. The cast goes from the base's pointer back to this class, and the weak result
    // lets callbacks be handed out without keeping the importer alive.
    return std::static_pointer_cast<AddressBookContactImporter>(shared_from_this());
}

void AddressBookContactImporter::launchImportWithDelegate(
    std::weak_ptr<ContactImporterDelegate> delegate) {
    // Comes before the running_ check, so that a launch that returns early has still handed over
    // its delegate.
    ContactImporter::launchImportWithDelegate(std::move(delegate));
    // Marked before the import runs, whatever its outcome.
    persistenceService->setHasAlreadySyncAddressBook();
    if (running_) {
        platform::log::info(kTag, "an import is running; this launch hears its end");
        return;
    }
    // Raised before the thread starts, so a second launch on the main thread can't slip in
    // between.
    running_ = true;
    // Assigning over a joinable std::thread would terminate the process, so the old one is joined
    // first, even though its run has ended.
    if (reader_.joinable()) {
        reader_.join();  // the previous import's thread, done with its work
    }
    // The thread holds the importer weakly: the importer may go meanwhile, and its
    // destructor joins the thread.
    reader_ =
        platform::startNamedThread("ABImport", [weak = weakSelf(), connector = addressBookConnector,
                                                service = contactService, kept = contacts_] {
            // A copy taken at launch, so the thread never touches contacts_, which belongs to the
            // main thread. When it isn't empty, the read and the numbering are skipped and the ids
            // from the earlier read are sent again.
            Persons persons = kept;
            if (persons.empty()) {
                std::weak_ptr<KTAddressBookDelegate> asDelegate = weak;
                std::optional<Persons> read =
                    connector->loadAddressBookContactsWithMailAndExcludedMail("", asDelegate);
                if (read) {
                    numbered(*read);
                }
                // Posted before the persons are sent, so that didRead() is queued ahead of the
                // answer, whose handler looks the persons up in contacts_. A failed read is posted
                // too, because that is what lowers running_.
                platform::MainQueue::main()->post([weak, read] {
                    if (auto self = weak.lock()) {
                        self->didRead(read);
                    }
                });
                if (!read) {
                    return;  // not accessible: the user was told, nothing is sent
                }
                // A read that succeeds with no persons is still sent. It leaves contacts_ empty,
                // so the next launch reads the address book again.
                persons = *read;
            }
            service->syncContactsWithAddressBook(persons, "", weak);
        });
}

void AddressBookContactImporter::didRead(std::optional<Persons> persons) {
    if (!persons) {
        running_ = false;
        return;
    }
    // running_ stays raised here: the read is done, but the match has yet to answer.
    contacts_ = std::move(*persons);
}

void AddressBookContactImporter::launchPreImportWithDelegate(
    std::weak_ptr<ContactImporterDelegate> delegate) {
    ContactImporter::launchPreImportWithDelegate(std::move(delegate));
    // Reads on the caller's thread and blocks it. The persons are neither numbered nor kept, so a
    // later launch does its own read; the delegate hears only of a read that found somebody.
    std::optional<Persons> read =
        addressBookConnector->loadAddressBookContactsWithMailAndExcludedMail("", weakSelf());
    if (read && !read->empty()) {
        // this-> is needed because the parameter has the same name as the method and was moved
        // from above.
        if (auto told = this->delegate()) {
            told->importerDidEndDescriptionWithResult(*this);
        }
    }
}

bool AddressBookContactImporter::needsLaunch() const {
    return persistenceService->hasAlreadySyncAddressBook();
}

bool AddressBookContactImporter::needsDescription() const {
    return !addressBookConnector->isAccessible();
}

void AddressBookContactImporter::addressBookConnectorDidLoadContacts(
    KTAddressBookConnector& /*connector*/, const std::optional<Persons>& contacts) {
    if (!contacts) {
        // No list means no error object either, so the delegate gets a null error and must accept
        // one.
        informDelegateOfError(nullptr);
        return;
    }
    contacts_ = *contacts;
    // Must come before startMatch(), since the ids are sent with the persons.
    numbered(contacts_);
    startMatch(contacts_);
}

void AddressBookContactImporter::startMatch(const Persons& persons) {
    running_ = true;
    contactService->syncContactsWithAddressBook(persons, "", weakSelf());
}

void AddressBookContactImporter::addressBookConnectorDidFailLoadingContactsWithError(
    KTAddressBookConnector& /*connector*/, const platform::Error& error) {
    // Only records the failure. It neither tells the delegate nor ends the run; for a launched
    // import, didRead() does that when it gets no persons.
    addressBookError_ = error;
    canInvite_ = false;
}

void AddressBookContactImporter::requestWithIdDidSucceedWithResult(
    const KTRequestIdentifier& /*identifier*/, const std::any& result) {
    // Lowered before the delegate is told, so the delegate may launch again from its callback.
    running_ = false;
    auto sync = syncResultOf(result);
    if (!sync) {
        importFailed(
            platform::Error("RequestErrorDomain", 129, "the match answered another result"));
        return;
    }
    ExternalContacts nonMembers;
    for (const auto& listed : sync->nonOmbrelContactsList) {
        // The list holds more than one kind of entry; those that aren't external contacts are
        // passed over.
        if (const auto* contact = std::get_if<std::shared_ptr<ExternalContact>>(&listed)) {
            nonMembers.push_back(*contact);
        }
    }
    // The server answers a non-member under the sync id it was sent with.
    for (const auto& contact : nonMembers) {
        for (const auto& person : contacts_) {
            // With persons numbered 0 to 2, a contact answered as 2 takes the third person's
            // picture. If that person has none, the contact keeps the avatar it came with.
            if (person->syncId() == contact->contactId() && !person->avatarImage().empty()) {
                contact->setAvatar(person->avatarImage());
                break;
            }
        }
    }
    // Stored before the delegate is told, so that nonMatchedContacts() already gives this run's
    // list inside the callback.
    nonMatchedContacts_ = std::move(nonMembers);
    informDelegateOfResult(sync);
}

void AddressBookContactImporter::requestWithIdDidFailWithError(
    const KTRequestIdentifier& /*identifier*/, const platform::Error& error) {
    importFailed(error);
}

void AddressBookContactImporter::importFailed(const platform::Error& error) {
    // contacts_ is left alone, so a retry after a failed match sends the kept persons without
    // reading the address book again.
    running_ = false;
    canInvite_ = false;
    informDelegateOfError(&error);
}
