#pragma once

#include <string>

// Tells the user that the address book cannot be read. The shell shows it as an
// alert on the main thread; nobody waits for it to be closed.
class AddressBookAccessAlert {
  public:
    virtual ~AddressBookAccessAlert() = default;
    virtual void showNoAccessAlert(const std::string& message, const std::string& button,
                                   const std::string& informativeText) = 0;
};

// A core without a shell (the tools, the tests of other parts) only logs it.
class LoggedAddressBookAccessAlert final : public AddressBookAccessAlert {
  public:
    void showNoAccessAlert(const std::string& message, const std::string& button,
                           const std::string& informativeText) override;
};
