/*
 * Passes the loaded contacts to the cache in the result's order and looks one up by identifier,
 * null for another class.
 */
#include "core/repositories/ContactRepository.h"

#include "core/model/Contact.h"

KTCacheConnector::Objects ContactRepository::objectsOfResult(
    const ContactsLoadedResult& result) const {
    return Objects(result.contacts.begin(), result.contacts.end());
}

std::shared_ptr<Contact> ContactRepository::contactWithId(const KTIdentifierValue& identifier) {
    return std::dynamic_pointer_cast<Contact>(objectWithId(identifier));
}
