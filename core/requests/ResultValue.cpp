/*
 * Supplies the fallback text of a result, such as "<MeetingResult>".
 */
#include "core/requests/ResultValue.h"

std::string ResultValue::description() const {
    return "<" + std::string(className_) + ">";
}
