#pragma once

#include <string>
#include <string_view>

// E-mail address texts.
class KTStringEmail {
  public:
    // True when the whole text is an address of the form the client accepts: a local
    // part of dot-separated words of word characters and hyphens (a single word needs
    // two characters unless it is one letter), "@", then a dotted IPv4 address with
    // numbers up to 255, or dot-separated labels of at least two characters that
    // begin with a letter, ending in a label of 2 to 20 letters. Case does not matter.
    // Runs in time linear in the text, whatever the text.
    static bool isValidMail(std::string_view text);

    // The bare address of a text such as "Ada Lovelace <ada@example.org>": the stretch
    // from the first "<" or ">" to the last of the two, without any "<" or ">".
    // A text without "<" comes back unchanged; one with "<" and no ">" gives what
    // follows the "<".
    static std::string getStandardEmail(std::string_view text);
};
