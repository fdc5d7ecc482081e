/*
 * Checks the text of input fields with small rules that hold no state of their own and answer true
 * when the text passes. Only the e-mail rule needs preparation: its pattern is compiled on first
 * use and shared by later calls.
 */
#include "ViewController/Controls/TextFieldRules.h"

#include "platform/log/Log.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <memory>

namespace ombrel::ui::rules {
namespace {

// Two grave accents and two double quotes are the pattern's own.
constexpr const char* kEmailPattern =
    R"re((?:[a-z0-9!#$%\&'*+/=?\^_`{|}~-]+(?:\.[a-z0-9!#$%\&'*+/=?\^_`{|}~-]+)*|"(?:[\x01-\x08\x0b\x0c\x0e-\x1f\x21\x23-\x5b\x5d-\x7f]|\\[\x01-\x09\x0b\x0c\x0e-\x7f])*")@(?:(?:[a-z0-9](?:[a-z0-9-]*[a-z0-9])?\.)+[a-z0-9](?:[a-z0-9-]*[a-z0-9])?|\[(?:(?:25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\.){3}(?:25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?|[a-z0-9-]*[a-z0-9]:(?:[\x01-\x08\x0b\x0c\x0e-\x1f\x21-\x5a\x53-\x7f]|\\[\x01-\x09\x0b\x0c\x0e-\x7f])+)\]))re";

const icu::RegexPattern* emailPattern() {
    // Initialised once, so a failed compilation is logged once and the null result is kept;
    // validateEmail then rejects every text.
    static const std::unique_ptr<icu::RegexPattern> pattern = [] {
        UErrorCode status = U_ZERO_ERROR;
        UParseError where{};
        std::unique_ptr<icu::RegexPattern> compiled(icu::RegexPattern::compile(
            icu::UnicodeString::fromUTF8(kEmailPattern), UREGEX_CASE_INSENSITIVE, where, status));
        if (U_FAILURE(status)) {
            platform::log::error("NSTextFieldColor", "The e-mail pattern does not compile");
            return std::unique_ptr<icu::RegexPattern>();
        }
        return compiled;
    }();
    return pattern.get();
}

}  // namespace

bool validateEmail(const QString& text) {
    const icu::RegexPattern* pattern = emailPattern();
    if (pattern == nullptr) {
        return false;
    }
    // Both string classes hold UTF-16, so the length carries over unchanged. The matcher refers to
    // this string, which must therefore outlive it.
    const icu::UnicodeString subject(reinterpret_cast<const UChar*>(text.utf16()),
                                     static_cast<int32_t>(text.size()));
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(subject, status));
    if (U_FAILURE(status)) {
        return false;
    }
    // The whole text has to match, so a trailing space after a valid address fails.
    const bool whole = matcher->matches(status);
    return U_SUCCESS(status) && whole;
}

bool validateNotEmpty(const QString& text) {
    // A single space counts as content.
    return !text.isEmpty();
}

bool validateMinimumLength(const QString& text, int minimumLength) {
    // The size counts UTF-16 units, so a character outside the basic plane counts as two.
    return text.size() >= minimumLength;
}

bool validateMatchesConfirmation(const QString& text, const QString& confirmation) {
    return text == confirmation;
}

bool validateNotAlphaSpaces(const QString& text) {
    // Only the plain space is looked for; a tab or an empty text passes.
    return !text.contains(QLatin1Char(' '));
}

}  // namespace ombrel::ui::rules
