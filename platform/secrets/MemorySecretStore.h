#pragma once

#include "platform/secrets/SecretStore.h"

#include <map>
#include <mutex>
#include <string>

namespace platform::secrets {

// Keeps the items in the process only, for tests and for machines without a
// Secret Service; nothing is ever written to disk.
class MemorySecretStore final : public SecretStore {
  public:
    std::optional<std::string> read(std::string_view account, Error* error = nullptr) override;
    bool write(std::string_view account, std::string_view value, Error* error = nullptr) override;
    bool remove(std::string_view account, Error* error = nullptr) override;
    std::map<std::string, std::string> attributes(std::string_view account) const override;

  private:
    mutable std::mutex mutex_;
    std::map<std::string, std::string, std::less<>> items_;
};

}  // namespace platform::secrets
