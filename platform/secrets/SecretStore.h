#pragma once

#include "platform/error/Error.h"
#include "platform/error/PlatformErrors.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace platform::secrets {

// A protected store of short secret texts, one item per account name ("login",
// "password"). Values never reach the log.
class SecretStore {
  public:
    virtual ~SecretStore() = default;

    // The stored value, or none when there is no item (or the store cannot be read;
    // then `error` says why).
    virtual std::optional<std::string> read(std::string_view account, Error* error = nullptr) = 0;

    // Stores `value`, replacing the item's value when there is one.
    virtual bool write(std::string_view account, std::string_view value,
                       Error* error = nullptr) = 0;

    // Removes the item; true when there was one.
    virtual bool remove(std::string_view account, Error* error = nullptr) = 0;

    // The attributes that designate the account's item in the store.
    virtual std::map<std::string, std::string> attributes(std::string_view account) const = 0;
};

}  // namespace platform::secrets
