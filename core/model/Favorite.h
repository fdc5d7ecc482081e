#pragma once

#include "envelope/ClientCommon.pb.h"
#include "platform/di/Container.h"
#include "toolkit/KTBusinessObject.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Contact;

using ContactList = std::vector<std::shared_ptr<Contact>>;

// One of the server's lists of the contacts the user calls most. Made from the
// protocol it names its members by the texts of their user ids (contactIds); the
// favourites load resolves them into the stored contacts (contacts). Identified
// by a number of the process-wide counter.
#define FAVORITE_PROPERTIES(X)  \
    X(std::int32_t, type, Type) \
    X(std::vector<std::string>, contactIds, ContactIds) X(ContactList, contacts, Contacts)

class Favorite : public KTBusinessObject {
    KT_BUSINESS_OBJECT(Favorite, KTBusinessObject, FAVORITE_PROPERTIES)

  public:
    static constexpr platform::di::Scope kContainerScope = platform::di::Scope::PerLookup;

    // Protocol type 1 gives 0, 2 gives 1, anything else 4.
    static std::int32_t typeWithProtocolType(std::int32_t protocolType);
    // Fills `favorite`, a new object from the container; ids that are no GUID are
    // left out.
    static std::shared_ptr<Favorite> favoriteWithProtocolFavorite(
        const OMFavorite& message, std::shared_ptr<Favorite> favorite);
    // Two favourites without members, of types 3 and 2.
    static std::vector<std::shared_ptr<Favorite>> startupItems();
};
