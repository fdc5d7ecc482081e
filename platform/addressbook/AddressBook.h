#pragma once

#include "platform/addressbook/VCardRecord.h"
#include "platform/error/Error.h"

#include <optional>
#include <vector>

namespace platform::addressbook {

// The user's address book: the people it holds, in its order.
class AddressBook {
  public:
    virtual ~AddressBook() = default;
    // Every readable card; none, with `error` set (kErrorDomain, NotAccessible), when
    // the address book itself cannot be read.
    virtual std::optional<std::vector<VCardRecord>> readCards(platform::Error* error) = 0;
};

}  // namespace platform::addressbook
