#pragma once

#include <string>
#include <vector>

namespace platform::addressbook {

// One person of the address book as a vCard gives it, in plain text: what the
// client's import reads and nothing more. Empty fields were absent on the card.
struct VCardRecord {
    // The card's UID; when the card has none, an id of its place in the source
    // (file and position), stable as long as the file is.
    std::string uid;
    std::string formattedName;  // FN
    std::string familyName;     // N, first component
    std::string givenName;      // N, second component
    std::string nickname;       // the first of NICKNAME's names
    std::vector<std::string> emails;
    std::vector<std::string> phones;
    // The photo's bytes as the card carries them inline (still encoded as JPEG, PNG
    // ...); empty without one. A photo given by a remote address is left out.
    std::string photo;
};

}  // namespace platform::addressbook
