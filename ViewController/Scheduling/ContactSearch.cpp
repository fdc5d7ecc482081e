/*
 * Finds contacts by comparing folded forms of the typed text and of their names. matches() folds
 * the typed text once, then looks for it in each contact's nick name and, failing that, in the
 * login; contains() does the same for two plain strings. No state is kept between calls, and the
 * minimum length is left to the caller.
 */
#include "ViewController/Scheduling/ContactSearch.h"

#include "core/model/Contact.h"
#include "platform/log/Log.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace {

constexpr const char* kTag = "SCHEDULING";

}  // namespace

std::u16string ContactSearch::folded(std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* decomposition = icu::Normalizer2::getNFDInstance(status);
    icu::UnicodeString source = icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
    // NFD splits "é" into "e" and a combining accent, which the loop below drops. Should ICU fail,
    // the text is only case-folded and keeps its precomposed letters.
    icu::UnicodeString decomposed =
        U_SUCCESS(status) ? decomposition->normalize(source, status) : source;
    if (U_FAILURE(status)) {
        decomposed = source;
    }
    icu::UnicodeString bare;
    for (std::int32_t index = 0; index < decomposed.length();) {
        const UChar32 character = decomposed.char32At(index);
        if (u_charType(character) != U_NON_SPACING_MARK) {
            bare.append(character);
        }
        // A character outside the basic plane takes two UTF-16 units.
        index += U16_LENGTH(character);
    }
    // Full case folding can lengthen the text: "ß" becomes "ss".
    bare.foldCase();
    return std::u16string(bare.getBuffer(), static_cast<std::size_t>(bare.length()));
}

bool ContactSearch::contains(std::string_view text, std::string_view part) {
    return folded(text).find(folded(part)) != std::u16string::npos;
}

// An empty `text` is found in every name, so it returns all the non-null contacts.
ContactSearch::Contacts ContactSearch::matches(const Contacts& contacts, std::string_view text) {
    Contacts found;
    const std::u16string part = folded(text);
    for (const auto& contact : contacts) {
        if (!contact) {
            continue;
        }
        if (folded(contact->nickName()).find(part) != std::u16string::npos) {
            platform::log::info(kTag, "n " + contact->nickName() + " : " + contact->login());
            found.push_back(contact);
        } else if (folded(contact->login()).find(part) != std::u16string::npos) {
            platform::log::info(kTag, "e " + contact->nickName() + " : " + contact->login());
            found.push_back(contact);
        }
    }
    return found;
}
