#pragma once

#include "envelope/ClientCommon.pb.h"
#include "platform/di/Container.h"
#include "toolkit/KTBusinessObject.h"

#include <memory>
#include <string>

// One e-mail address of a profile. Its identifier is the business-object default
// (a number), so two entries with the same address are two entries.
#define EMAIL_PROPERTIES(X) \
    X(std::string, email, Email) X(bool, validated, Validated) X(bool, isDefault, IsDefault)
class Email : public KTBusinessObject {
    KT_BUSINESS_OBJECT(Email, KTBusinessObject, EMAIL_PROPERTIES)

  public:
    static constexpr platform::di::Scope kContainerScope = platform::di::Scope::PerLookup;

    static std::shared_ptr<Email> fromProtocolEmail(const OMEmail& email);
    // A new address as the user added it: not validated, not the default.
    static std::shared_ptr<Email> withAddress(std::string address);

    // Changes the flag, and reports "isDefault", only when the value differs.
    void setAsDefault(bool isDefault);
};
