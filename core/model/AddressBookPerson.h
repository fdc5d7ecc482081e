#pragma once

#include "core/model/ExternalContact.h"
#include "platform/di/Container.h"
#include "toolkit/KTBusinessObject.h"

#include <cstdint>
#include <string>

// A person of the user's address book with at least one valid e-mail address, as
// the address-book connector makes it for an import. `avatarImage` holds the
// picture's encoded bytes (empty without one); `syncId` is the person's place in
// the import, which the server sends back as the contact id of a non-member, so
// that the importer finds the person's picture again.
#define ADDRESS_BOOK_PERSON_PROPERTIES(X)                                        \
    X(std::string, name, Name)                                                   \
    X(TextList, emails, Emails)                                                  \
    X(TextList, phonesNumber, PhonesNumber) X(std::string, contactId, ContactId) \
        X(std::string, avatarImage, AvatarImage) X(bool, isInvited, IsInvited)   \
            X(std::int32_t, syncId, SyncId)

class AddressBookPerson : public KTBusinessObject {
    KT_BUSINESS_OBJECT(AddressBookPerson, KTBusinessObject, ADDRESS_BOOK_PERSON_PROPERTIES)

  public:
    static constexpr platform::di::Scope kContainerScope = platform::di::Scope::PerLookup;

    // The text of `contactId`.
    KTIdentifierValue identifier() override { return contactId(); }

    // The name, else the first address, else the first phone number; empty when
    // there is none.
    std::string sortKey() const;
    // Ordered as external contacts are: both sort keys regardless of letter case and
    // diacritics, empty keys equal and first.
    int compare(const AddressBookPerson& other) const {
        return ExternalContact::compareSortKeys(sortKey(), other.sortKey());
    }
    std::string description() override { return sortKey(); }
};
