/*
 * Keeps the one delegate of an import and passes its outcome on. A launch call must come first, as
 * it stores the delegate; with none stored, or one already destroyed, a report is silently
 * dropped.
 */
#include "core/services/ContactImporter.h"

#include "core/connection/requests/ResponseBase.h"

void ContactImporter::launchImportWithDelegate(std::weak_ptr<ContactImporterDelegate> delegate) {
    // Stored before the begin call, so that an outcome reported from inside that call already
    // reaches this delegate.
    delegate_ = std::move(delegate);
    if (auto told = delegate_.lock()) {
        told->importerDidBeginImport(*this);
    }
}

void ContactImporter::launchPreImportWithDelegate(std::weak_ptr<ContactImporterDelegate> delegate) {
    delegate_ = std::move(delegate);
}

void ContactImporter::informDelegateOfResult(const std::shared_ptr<ContactSyncResult>& result) {
    if (auto told = delegate()) {
        told->importerDidEndImportWithResult(*this, result);
    }
}

void ContactImporter::informDelegateOfError(const platform::Error* error) {
    if (auto told = delegate()) {
        told->importerDidEndImportWithError(*this, error);
    }
}

void ContactImporter::informDelegateOfCancelation() {
    if (auto told = delegate()) {
        told->importerDidCancelImport(*this);
    }
}

std::shared_ptr<ContactSyncResult> ContactImporter::syncResultOf(const std::any& result) {
    // any_cast matches the exact stored type and not a related one, so a result held as its base
    // pointer and one held as ContactSyncResult each need their own attempt.
    if (const auto* response = std::any_cast<std::shared_ptr<ResponseBase>>(&result)) {
        return std::dynamic_pointer_cast<ContactSyncResult>(*response);
    }
    if (const auto* typed = std::any_cast<std::shared_ptr<ContactSyncResult>>(&result)) {
        return *typed;
    }
    return nullptr;
}
