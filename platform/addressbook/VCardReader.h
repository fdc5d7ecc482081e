#pragma once

#include "platform/addressbook/VCardLimits.h"
#include "platform/addressbook/VCardRecord.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace platform::addressbook {

// Reads the cards of one vCard 3.0 or 4.0 file, in file order. It unfolds lines
// (CRLF or LF followed by a blank or a tab), takes groups ("item1.EMAIL"), parameters
// and escaped text in UTF-8, and keeps FN, N, NICKNAME, EMAIL, TEL, UID and an inline
// PHOTO (vCard 3's ENCODING=b or vCard 4's data: address).
//
// The bytes are outside input. A card that cannot be parsed (no END, a line without
// a value, a nested card, text that is not UTF-8, another version) or that passes a
// cap is skipped with a log line naming the source and the card's place, never its
// contents; the other cards are read. Stateless; any thread.
class VCardReader {
  public:
    struct Result {
        std::vector<VCardRecord> cards;
        std::size_t skipped = 0;  // cards left out, for the caller's log
    };

    explicit VCardReader(VCardLimits limits = {}) : limits_(limits) {}

    // `sourceName` names the file in log lines and in the ids of cards without UID.
    Result read(std::string_view bytes, std::string_view sourceName) const;

    // The text of a property value with its escapes undone: \n and \N a line break,
    // \, \; \\ the character; any other escaped character stands for itself.
    static std::string unescapeText(std::string_view value);

  private:
    VCardLimits limits_;
};

}  // namespace platform::addressbook
