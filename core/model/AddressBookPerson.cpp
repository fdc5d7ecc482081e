/*
 * Tests each text or list for emptiness before use, since front() needs an element.
 */
#include "core/model/AddressBookPerson.h"

std::string AddressBookPerson::sortKey() const {
    if (!name().empty()) {
        return name();
    }
    if (!emails().empty()) {
        return emails().front();
    }
    if (!phonesNumber().empty()) {
        return phonesNumber().front();
    }
    return {};
}
