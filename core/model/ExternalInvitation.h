#pragma once

#include <string>

// One addressee of an invitation to the service: by e-mail (`mail`) or by SMS
// (`phone`). Screens make them directly.
class ExternalInvitation {
  public:
    std::string mail;
    std::string phone;
    std::string contactNick;
    std::string idString;
};
