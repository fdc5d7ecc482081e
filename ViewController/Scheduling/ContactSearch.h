#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class Contact;

// The scheduling form's search of its recipients among the contacts: a contact matches
// when its nick name, or else its login, holds the typed text, both regardless of
// letter case and diacritics ("jose" finds "José"). Qt-free.
class ContactSearch {
  public:
    using Contacts = std::vector<std::shared_ptr<Contact>>;

    // The fewest characters that search; fewer hide the results.
    static constexpr std::size_t kMinimumLength = 2;

    // The matches, in the contacts' order.
    static Contacts matches(const Contacts& contacts, std::string_view text);
    static bool contains(std::string_view text, std::string_view part);
    // The text without its diacritics, case-folded, as the comparison sees it.
    static std::u16string folded(std::string_view text);
};
