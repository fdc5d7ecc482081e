#pragma once

#include "core/model/ExternalContact.h"
#include "core/requests/ContactResults.h"
#include "platform/error/Error.h"
#include "toolkit/KTAsyncRequestDelegate.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ContactImporter;

// The import screen, told how an import goes. Every call comes on the main thread.
class ContactImporterDelegate {
  public:
    virtual ~ContactImporterDelegate() = default;
    virtual void importerDidBeginImport(ContactImporter& /*importer*/) {}
    virtual void importerDidEndImportWithResult(
        ContactImporter& /*importer*/, const std::shared_ptr<ContactSyncResult>& /*result*/) {}
    // `error` may be none.
    virtual void importerDidEndImportWithError(ContactImporter& /*importer*/,
                                               const platform::Error* /*error*/) {}
    virtual void importerDidCancelImport(ContactImporter& /*importer*/) {}
    // The network's log-in page is to be opened with these parameters.
    virtual void importerNeedsAuthenticationWithParams(ContactImporter& /*importer*/,
                                                       const std::string& /*params*/) {}
    virtual void importerDidEndDescriptionWithResult(ContactImporter& /*importer*/) {}
    virtual void importerDidEndDescriptionWithError(ContactImporter& /*importer*/,
                                                    const platform::Error& /*error*/) {}
};

// Brings the user's people of one source (the address book, a social network) to
// the server to be matched against the members, for an import screen, which holds
// the importer as long as it lives. The base answers as an importer of no source.
// Screens call it on the main thread; the delegate is held weakly.
class ContactImporter : public KTAsyncRequestDelegate,
                        public std::enable_shared_from_this<ContactImporter> {
  public:
    using ExternalContacts = std::vector<std::shared_ptr<ExternalContact>>;

    virtual std::int32_t importerSource() const { return 0; }
    // Keeps the delegate and tells it that the import began.
    virtual void launchImportWithDelegate(std::weak_ptr<ContactImporterDelegate> delegate);
    // Keeps the delegate.
    virtual void launchPreImportWithDelegate(std::weak_ptr<ContactImporterDelegate> delegate);
    virtual bool needsLaunch() const { return false; }
    virtual bool needsDescription() const { return false; }
    virtual bool canInvite() const { return false; }
    virtual bool canShare() const { return false; }
    virtual std::optional<ExternalContacts> nonMatchedContacts() const { return std::nullopt; }
    virtual std::optional<std::string> descriptionValue() const { return std::nullopt; }
    virtual std::optional<std::string> descriptionButtonString() const { return std::nullopt; }
    virtual void preImportAction() {}
    virtual void cancelImport() {}

    void requestWithIdDidSucceedWithResult(const KTRequestIdentifier& /*identifier*/,
                                           const std::any& /*result*/) override {}
    void requestWithIdDidFailWithError(const KTRequestIdentifier& /*identifier*/,
                                       const platform::Error& /*error*/) override {}

  protected:
    void informDelegateOfResult(const std::shared_ptr<ContactSyncResult>& result);
    void informDelegateOfError(const platform::Error* error);
    void informDelegateOfCancelation();
    std::shared_ptr<ContactImporterDelegate> delegate() const { return delegate_.lock(); }

    // The match's result of a request callback; none when it holds something else.
    static std::shared_ptr<ContactSyncResult> syncResultOf(const std::any& result);

  private:
    std::weak_ptr<ContactImporterDelegate> delegate_;
};
