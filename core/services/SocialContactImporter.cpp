/*
 * Runs a contact match for one social network and tells its outcome to the import's delegate. A
 * launch resets the cancelled flag, takes the external log-in delegate's place and keeps the
 * identifier of the request it sends. An answer must carry that identifier; it then passes through
 * the subclass's hook and is told unless the flag was set meanwhile.
 */
#include "core/services/SocialContactImporter.h"

void SocialContactImporter::launchImportWithDelegate(
    std::weak_ptr<ContactImporterDelegate> delegate) {
    isCanceled_ = false;
    // shared_from_this needs the importer to be owned by a shared_ptr already. Both registrations
    // below get weak pointers, so the caller has to keep the importer alive.
    auto self = std::dynamic_pointer_cast<SocialContactImporter>(shared_from_this());
    authenticationService->setExternalLoginDelegate(std::weak_ptr<ExternalLoginDelegate>(self));
    ContactImporter::launchImportWithDelegate(std::move(delegate));
    requestIdentifier_ = contactService->syncContactsWithExternalNetwork(
        matchedNetwork(), std::weak_ptr<KTAsyncRequestDelegate>(self));
}

void SocialContactImporter::launchPreImportWithDelegate(
    std::weak_ptr<ContactImporterDelegate> delegate) {
    ContactImporter::launchPreImportWithDelegate(std::move(delegate));
    // No request is sent for the description, so its end is told at once.
    if (auto told = this->delegate()) {
        told->importerDidEndDescriptionWithResult(*this);
    }
}

bool SocialContactImporter::needsLaunch() const {
    return userSessionHolder->isFirstLogin() && persistenceService->hasAlreadySyncAddressBook();
}

void SocialContactImporter::askForAuthentication(const std::string& params) {
    params_ = params;
    if (auto told = delegate()) {
        told->importerNeedsAuthenticationWithParams(*this, params);
    }
}

void SocialContactImporter::externalLoginDidFailedWithError(const platform::Error* error) {
    if (error == nullptr || !error->isSet()) {
        informDelegateOfCancelation();
    }
    isCanceled_ = true;
}

void SocialContactImporter::cancelRunningImport() {
    // The flag is set before the request is cancelled, so a failure told during cancelRequest is
    // already muted.
    isCanceled_ = true;
    if (requestIdentifier_) {
        requestIdentifier_->cancelRequest();
    }
}

bool SocialContactImporter::isCurrent(const KTRequestIdentifier& identifier) const {
    return requestIdentifier_ && *requestIdentifier_ == identifier;
}

void SocialContactImporter::requestWithIdDidSucceedWithResult(const KTRequestIdentifier& identifier,
                                                              const std::any& result) {
    if (!isCurrent(identifier)) {
        return;
    }
    auto sync = syncResultOf(result);
    if (!sync) {
        // A result of another type takes the failure path with the same identifier, so it passes
        // isCurrent again and gets the same hook and clean-up as a real failure.
        requestWithIdDidFailWithError(
            identifier,
            platform::Error("RequestErrorDomain", 129, "the match answered another result"));
        return;
    }
    // The hook runs for a cancelled import too; only the telling below is held back.
    prepareResult(*sync);
    if (!isCanceled_) {
        informDelegateOfResult(sync);
    }
    // Reached only for the current request: a late answer of an earlier import returns above and
    // leaves the newer import's registration in place.
    authenticationService->clearExternalLoginDelegate();
}

void SocialContactImporter::requestWithIdDidFailWithError(const KTRequestIdentifier& identifier,
                                                          const platform::Error& error) {
    if (!isCurrent(identifier)) {
        return;
    }
    prepareFailure();
    if (!isCanceled_) {
        informDelegateOfError(&error);
    }
    authenticationService->clearExternalLoginDelegate();
}
