#pragma once

#include "platform/addressbook/VCardLimits.h"
#include "platform/paths/Paths.h"

#include <filesystem>

// Where the address book is read from, and the caps of the vCard reader. One
// shared value; the start-up or a test registers its own before the first lookup.
struct AddressBookSettings {
    // One .vcf file, or a folder of them. By default the folder of vCards that the
    // desktop's personal contacts keep ($XDG_DATA_HOME/contacts); any other address
    // book can export a .vcf file there.
    std::filesystem::path source = platform::paths::dataHome() / "contacts";
    platform::addressbook::VCardLimits limits;
};
