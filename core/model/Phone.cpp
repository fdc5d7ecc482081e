/*
 * Builds a phone from its protocol message through the locking setters, each of which reports its
 * property, and changes the two flags later.
 */
#include "core/model/Phone.h"

const KTClassInfo& Phone::classInfo() {
    static const KTClassInfo info(
        "Phone", &KTBusinessObject::classInfo(),
        {"rawPhoneNumber", "e164PhoneNumber", "validated", "validable", "isDefault"});
    return info;
}

std::shared_ptr<Phone> Phone::fromProtocolPhone(const OMPhone& message) {
    auto phone = std::make_shared<Phone>();
    phone->setRawPhoneNumber(message.rawPhoneNumber());
    phone->setE164PhoneNumber(message.e164PhoneNumber());
    phone->setValidated(message.validated());
    phone->setIsDefault(message.isDefault());
    phone->setValidable(message.validable());
    return phone;
}

void Phone::validate() {
    setValidated(true);
}

void Phone::setAsDefault(bool isDefault) {
    // The setter reports even an unchanged value, so this test prevents needless notifications;
    // the parameter hides the method, hence this->.
    if (this->isDefault() != isDefault) {
        setIsDefault(isDefault);
    }
}
