/*
 * Keeps secrets in a map under one mutex, which read(), write() and remove() each hold for their
 * whole body. Their error parameter is unused: a missing account shows only as an empty result or
 * false.
 */
#include "platform/secrets/MemorySecretStore.h"

namespace platform::secrets {

std::optional<std::string> MemorySecretStore::read(std::string_view account, Error*) {
    std::lock_guard lock(mutex_);
    // The map's std::less<> comparator lets find() take the string_view directly, without building
    // a string.
    auto it = items_.find(account);
    if (it == items_.end()) {
        return std::nullopt;
    }
    return it->second;
}

bool MemorySecretStore::write(std::string_view account, std::string_view value, Error*) {
    std::lock_guard lock(mutex_);
    items_.insert_or_assign(std::string(account), std::string(value));
    return true;
}

bool MemorySecretStore::remove(std::string_view account, Error*) {
    std::lock_guard lock(mutex_);
    auto it = items_.find(account);
    if (it == items_.end()) {
        return false;
    }
    items_.erase(it);
    return true;
}

std::map<std::string, std::string> MemorySecretStore::attributes(std::string_view account) const {
    return {{"account", std::string(account)}};
}

}  // namespace platform::secrets
