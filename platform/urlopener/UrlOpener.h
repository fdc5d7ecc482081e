#pragma once

#include <string>

namespace platform::urlopener {

// Opens a web address in the user's browser. The addresses come from the downloaded
// version manifest and from settings, and the desktop hands any scheme to whatever
// program claims it, so only https: and http: addresses with a host are opened;
// others are logged and refused. Tests use a fake that records.
class UrlOpener {
  public:
    virtual ~UrlOpener() = default;
    // False when refused or when the desktop could not open it.
    virtual bool open(const std::string& address) = 0;
};

// Whether `address` is an https: or http: address with a host.
bool isWebAddress(const std::string& address);

// Through QDesktopServices.
class DesktopUrlOpener final : public UrlOpener {
  public:
    bool open(const std::string& address) override;
};

}  // namespace platform::urlopener
