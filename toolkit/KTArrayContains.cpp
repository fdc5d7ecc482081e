/*
 * Searches a list from the front for an exactly equal text; an empty list gives false.
 */
#include "toolkit/KTArrayContains.h"

#include <algorithm>

bool KTArrayContains::containsString(std::span<const std::string> list, std::string_view text) {
    return std::find(list.begin(), list.end(), text) != list.end();
}

bool KTArrayContains::containsString(std::span<const std::any> list, std::string_view text) {
    return std::any_of(list.begin(), list.end(), [text](const std::any& element) {
        // Given a pointer, any_cast returns null for another type instead of throwing, so both
        // text types can be tried in turn.
        if (const auto* string = std::any_cast<std::string>(&element)) {
            return *string == text;
        }
        if (const auto* pointer = std::any_cast<const char*>(&element)) {
            // A string_view must not be built from a null pointer, so that is ruled out first.
            return *pointer != nullptr && std::string_view(*pointer) == text;
        }
        return false;
    });
}
