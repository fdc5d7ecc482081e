#pragma once

#include "core/connection/sessions/UserSessionHolder.h"
#include "core/services/AuthenticationService.h"
#include "core/services/ContactImporter.h"
#include "core/services/ContactService.h"
#include "core/services/ExternalLoginDelegate.h"
#include "core/services/PersistenceService.h"
#include "platform/di/Injections.h"
#include "toolkit/KTRequestIdentifier.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// The shape the imports of the social networks share: the importer becomes the
// authentication service's external-login delegate, asks for the match of its
// network and answers its delegate, unless the user gave up the network's log-in
// meanwhile. The network may ask for the user's authorisation in between (the
// server's demand reaches the importer through the authentication service).
//
// Only the answer of the import last launched counts: an answer of an earlier,
// cancelled one is ignored.
class SocialContactImporter : public ContactImporter, public ExternalLoginDelegate {
  public:
    static void declareInjections(platform::di::Injections<SocialContactImporter>& in) {
        in.property("authenticationService", &SocialContactImporter::authenticationService);
        in.property("contactService", &SocialContactImporter::contactService);
        in.property("persistenceService", &SocialContactImporter::persistenceService);
        in.property("userSessionHolder", &SocialContactImporter::userSessionHolder);
    }

    void launchImportWithDelegate(std::weak_ptr<ContactImporterDelegate> delegate) override;
    void launchPreImportWithDelegate(std::weak_ptr<ContactImporterDelegate> delegate) override;
    // The user's first log-in, once the address book was marked synced.
    bool needsLaunch() const override;

    // A failure without an error (the user gave up) is told as a cancellation; with
    // or without one, the import's answer is then ignored.
    void externalLoginDidFailedWithError(const platform::Error* error) override;

    void requestWithIdDidSucceedWithResult(const KTRequestIdentifier& identifier,
                                           const std::any& result) override;
    void requestWithIdDidFailWithError(const KTRequestIdentifier& identifier,
                                       const platform::Error& error) override;

    bool isCanceled() const { return isCanceled_; }
    const std::optional<std::string>& params() const { return params_; }

    std::shared_ptr<AuthenticationService> authenticationService;
    std::shared_ptr<ContactService> contactService;
    std::shared_ptr<PersistenceService> persistenceService;
    std::shared_ptr<UserSessionHolder> userSessionHolder;

  protected:
    // The protocol's number of the network matched.
    virtual std::int32_t matchedNetwork() const = 0;
    // Before the answer is told: the importer's own use of it.
    virtual void prepareResult(ContactSyncResult& /*result*/) {}
    virtual void prepareFailure() {}
    // The page's parameters are kept and handed to the delegate to open the page.
    void askForAuthentication(const std::string& params);
    void cancelRunningImport();

  private:
    bool isCurrent(const KTRequestIdentifier& identifier) const;

    bool isCanceled_ = false;
    std::optional<KTRequestIdentifier> requestIdentifier_;
    std::optional<std::string> params_;
};
