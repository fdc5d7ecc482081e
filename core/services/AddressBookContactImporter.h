#pragma once

#include "core/connection/sessions/UserSessionHolder.h"
#include "core/model/AddressBookPerson.h"
#include "core/services/ContactImporter.h"
#include "core/services/ContactService.h"
#include "core/services/KTAddressBookConnector.h"
#include "core/services/PersistenceService.h"
#include "platform/di/Injections.h"

#include <memory>
#include <optional>
#include <thread>
#include <vector>

// The import of the user's address book. The first launch reads it on a thread of
// the importer's own and keeps the persons, each with its place in the list as its
// sync id; every launch sends the kept persons to be matched. The non-members come
// back with the pictures of their persons.
//
// One import runs at a time: a launch while one runs joins it (the new delegate
// hears its end) instead of sending the persons twice. The importer's fields change
// on the main thread only; its thread is joined when the importer goes.
class AddressBookContactImporter final : public ContactImporter, public KTAddressBookDelegate {
  public:
    static void declareInjections(platform::di::Injections<AddressBookContactImporter>& in) {
        in.property("addressBookConnector", &AddressBookContactImporter::addressBookConnector);
        in.property("contactService", &AddressBookContactImporter::contactService);
        in.property("persistenceService", &AddressBookContactImporter::persistenceService);
    }

    ~AddressBookContactImporter() override;

    std::int32_t importerSource() const override { return 1; }
    void launchImportWithDelegate(std::weak_ptr<ContactImporterDelegate> delegate) override;
    void launchPreImportWithDelegate(std::weak_ptr<ContactImporterDelegate> delegate) override;
    bool needsLaunch() const override;
    bool needsDescription() const override;
    bool canInvite() const override { return canInvite_; }
    std::optional<ExternalContacts> nonMatchedContacts() const override {
        return nonMatchedContacts_;
    }

    // The persons read, kept for later launches; empty before the first read.
    const Persons& contacts() const { return contacts_; }
    bool isImportRunning() const { return running_; }

    void addressBookConnectorDidLoadContacts(KTAddressBookConnector& connector,
                                             const std::optional<Persons>& contacts) override;
    void addressBookConnectorDidFailLoadingContactsWithError(KTAddressBookConnector& connector,
                                                             const platform::Error& error) override;

    void requestWithIdDidSucceedWithResult(const KTRequestIdentifier& identifier,
                                           const std::any& result) override;
    void requestWithIdDidFailWithError(const KTRequestIdentifier& identifier,
                                       const platform::Error& error) override;

    std::shared_ptr<KTAddressBookConnector> addressBookConnector;
    std::shared_ptr<ContactService> contactService;
    std::shared_ptr<PersistenceService> persistenceService;

  private:
    std::weak_ptr<AddressBookContactImporter> weakSelf();
    // On the main thread: the persons the importer's thread read, or none.
    void didRead(std::optional<Persons> persons);
    void startMatch(const Persons& persons);
    void importFailed(const platform::Error& error);

    Persons contacts_;
    std::optional<ExternalContacts> nonMatchedContacts_;
    std::optional<platform::Error> addressBookError_;
    bool canInvite_ = true;
    bool running_ = false;
    std::thread reader_;
};
