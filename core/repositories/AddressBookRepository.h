#pragma once

#include "core/repositories/BaseRepository.h"

#include <string>

// The cache of address-book persons. No path fills it or reads from it; the contact
// manager empties it when the main connection closes, as it does its other caches.
class AddressBookRepository final : public LocalRepository {
  public:
    std::string description() const override { return "<AddressBookRepository>"; }
};
