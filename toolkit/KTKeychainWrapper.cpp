/*
 * Reads, writes and deletes secret texts through one process-wide SecretStore, which store() makes
 * on first use. Creating and updating share writeItem, which reads the item first to learn whether
 * it exists. storeMutex guards the pointer to the store, not the operations on it.
 */
#include "toolkit/KTKeychainWrapper.h"

#include "platform/log/Log.h"
#include "platform/secrets/LibsecretStore.h"
#include "toolkit/KTCrypto.h"

#include <mutex>

namespace {

constexpr std::string_view kTag = "KTKeychainWrapper";

std::mutex storeMutex;
std::shared_ptr<platform::secrets::SecretStore> currentStore;

// Only the identifier and the store's reason are logged, never a value.
void logFailure(std::string_view what, std::string_view identifier, const platform::Error& error) {
    platform::log::error(kTag, std::string(what) + " of the item \"" + std::string(identifier) +
                                   "\" failed: " + error.description);
}

}  // namespace

std::shared_ptr<platform::secrets::SecretStore> KTKeychainWrapper::store() {
    // The lock makes the store once even if several threads come first together. Callers get a
    // shared pointer, so an operation under way keeps its store when setStore replaces it.
    std::lock_guard lock(storeMutex);
    if (!currentStore) {
        currentStore = std::make_shared<platform::secrets::LibsecretStore>();
    }
    return currentStore;
}

// Passing null drops the current store, and the next store() call makes a new LibsecretStore.
void KTKeychainWrapper::setStore(std::shared_ptr<platform::secrets::SecretStore> store) {
    std::lock_guard lock(storeMutex);
    currentStore = std::move(store);
}

std::optional<std::string> KTKeychainWrapper::searchKeychainCopyMatchingIdentifier(
    std::string_view identifier) {
    platform::Error error;
    std::optional<std::string> value = store()->read(identifier, &error);
    // An error is logged but not passed on, so a caller that gets none cannot tell a missing item
    // from a failed read.
    if (error.isSet()) {
        logFailure("Reading", identifier, error);
    }
    return value;
}

std::optional<std::string> KTKeychainWrapper::keychainStringFromMatchingIdentifier(
    std::string_view identifier) {
    return searchKeychainCopyMatchingIdentifier(identifier);
}

std::map<std::string, std::string> KTKeychainWrapper::setupSearchDirectoryForIdentifier(
    std::string_view identifier) {
    return store()->attributes(identifier);
}

bool KTKeychainWrapper::createKeychainValue(std::string_view value, std::string_view identifier) {
    return writeItem(value, identifier, false);
}

bool KTKeychainWrapper::updateKeychainValue(std::string_view value, std::string_view identifier) {
    return writeItem(value, identifier, true);
}

bool KTKeychainWrapper::writeItem(std::string_view value, std::string_view identifier,
                                  bool existing) {
    // Creating needs the item absent and updating needs it present. Creating over a stored item
    // compares true with false and returns here, with nothing written.
    if (searchKeychainCopyMatchingIdentifier(identifier).has_value() != existing) {
        return false;
    }
    platform::Error error;
    if (!store()->write(identifier, value, &error)) {
        logFailure(existing ? "Updating" : "Creating", identifier, error);
        return false;
    }
    return true;
}

void KTKeychainWrapper::deleteItemFromKeychainWithIdentifier(std::string_view identifier) {
    platform::Error error;
    store()->remove(identifier, &error);
    if (error.isSet()) {
        logFailure("Deleting", identifier, error);
    }
}

std::string KTKeychainWrapper::computeSHA256DigestForString(std::string_view text) {
    return KTCrypto::sha256(text);
}
