#pragma once

#include "core/repositories/BaseRepository.h"
#include "core/requests/ContactRequests.h"
#include "core/requests/ContactResults.h"

#include <memory>

class Contact;

// The cache of the user's contacts, under the text of each one's user id; loaded
// with LoadContactsRequest, whose result itself reaches the waiting callers. The
// contact manager, the contact service and the handlers share it; the contact
// manager empties it when the main connection closes.
class ContactRepository final
    : public LoadingRepository<LoadContactsRequest, ContactsLoadedResult> {
  public:
    std::string description() const override { return "<ContactRepository>"; }

    // The cached contact of that user id text; none when absent.
    std::shared_ptr<Contact> contactWithId(const KTIdentifierValue& identifier);

  protected:
    Objects objectsOfResult(const ContactsLoadedResult& result) const override;
};
