#pragma once

#include "toolkit/KTEvent.h"

#include <cstdint>
#include <memory>
#include <vector>

class Contact;

// The result of a contact import: the matched users who are not yet contacts and
// those who already are.
class ContactsMatchedMonitorEvent : public KTEvent {
  public:
    KT_EVENT_TYPE(ContactsMatchedMonitorEvent)

    using Contacts = std::vector<std::shared_ptr<const Contact>>;

    ContactsMatchedMonitorEvent(Contacts unknownContacts, Contacts knownContacts,
                                std::int32_t source)
        : unknownContacts(std::move(unknownContacts)),
          knownContacts(std::move(knownContacts)),
          source(source) {}

    Contacts unknownContacts;
    Contacts knownContacts;
    // The contact source of the import's external network.
    std::int32_t source = 0;
};
