#pragma once

#include <QString>

// The checks behind the validating text field's rules. Lengths count UTF-16 units.
namespace ombrel::ui::rules {

// The whole text is an address of the general form of RFC 5322, letter case ignored:
// dot-separated runs of a-z, digits and !#$%&'*+/=?^_`{|}~- or a quoted string, "@",
// then dot-separated labels (two at least) or an address literal in brackets. Matched
// with ICU's regular expressions.
bool validateEmail(const QString& text);
bool validateNotEmpty(const QString& text);
bool validateMinimumLength(const QString& text, int minimumLength);
bool validateMatchesConfirmation(const QString& text, const QString& confirmation);
// No space character.
bool validateNotAlphaSpaces(const QString& text);

}  // namespace ombrel::ui::rules
