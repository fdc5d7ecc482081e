#pragma once

#include "platform/secrets/SecretStore.h"

#include <string>

namespace platform::secrets {

// Items in the user's Secret Service keyring (GNOME Keyring, KWallet...) through
// libsecret. An item is designated by the service name and the account name; every
// call is synchronous over the session D-Bus.
class LibsecretStore final : public SecretStore {
  public:
    // The service name under which the client's items live.
    static constexpr std::string_view kDefaultService = "ombrel";

    explicit LibsecretStore(std::string service = std::string(kDefaultService));

    std::optional<std::string> read(std::string_view account, Error* error = nullptr) override;
    bool write(std::string_view account, std::string_view value, Error* error = nullptr) override;
    bool remove(std::string_view account, Error* error = nullptr) override;
    std::map<std::string, std::string> attributes(std::string_view account) const override;

  private:
    std::string service_;
};

}  // namespace platform::secrets
