#pragma once

#include <chrono>

// The waits of the contact matches; tests shorten them.
struct ContactSyncSettings {
    // The server compares every address of the address book with its members.
    std::chrono::milliseconds addressBookSyncTimeout{120000};
    // The user may have to log in at the network meanwhile.
    std::chrono::milliseconds externalNetworkSyncTimeout{165000};
};
