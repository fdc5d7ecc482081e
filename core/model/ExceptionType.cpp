/*
 * Converts between exception kinds and their names through one table whose positions are the enum
 * values, so a new kind needs its name at the matching place.
 */
#include "core/model/ExceptionType.h"

#include <array>

namespace {

constexpr std::array<std::string_view, 5> kNames = {"None", "Business", "Security",
                                                    "EarlierRequestAlreadyFailed", "Unknown"};

}  // namespace

std::string ExceptionType::convertToString(std::int32_t value) {
    if (value < 0 || value >= static_cast<std::int32_t>(kNames.size())) {
        return "unknown";
    }
    return std::string(kNames[static_cast<std::size_t>(value)]);
}

std::int32_t ExceptionType::convertToEnum(std::string_view name) {
    // The loop stops before Unknown, so the text "Unknown" gets its value from the fallback below,
    // as does the lower-case "unknown" that convertToString can return.
    for (std::int32_t value = None; value < Unknown; ++value) {
        if (kNames[static_cast<std::size_t>(value)] == name) {
            return value;
        }
    }
    return Unknown;
}
