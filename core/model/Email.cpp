/*
 * Makes address entries, either from a server message with both flags copied or from plain text,
 * and switches the default flag of one entry without touching the others.
 */
#include "core/model/Email.h"

std::shared_ptr<Email> Email::fromProtocolEmail(const OMEmail& message) {
    auto email = std::make_shared<Email>();
    email->setEmail(message.email());
    email->setIsDefault(message.isDefault());
    email->setValidated(message.validated());
    return email;
}

std::shared_ptr<Email> Email::withAddress(std::string address) {
    auto email = std::make_shared<Email>();
    email->setEmail(std::move(address));
    return email;
}

void Email::setAsDefault(bool isDefault) {
    if (this->isDefault() != isDefault) {
        setIsDefault(isDefault);
    }
}
