/*
 * Makes filled boolean results and words the boolean and GUID results for the log.
 */
#include "core/requests/ValueResults.h"

std::shared_ptr<BooleanResult> BooleanResult::booleanResultWithValue(bool value) {
    auto result = std::make_shared<BooleanResult>();
    result->value = value;
    return result;
}

std::string BooleanResult::description() const {
    return std::string("BOOLEAN result ") + (value ? "1" : "0");
}

std::string GuidResult::description() const {
    // When the conversion yields no string, the text ends in "(null)".
    return "GUID response " + KTGUID::stringWithCFUUIDRef(guid).value_or("(null)");
}
