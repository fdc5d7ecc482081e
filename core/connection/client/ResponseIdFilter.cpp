/*
 * Checks for a response first, then compares its id.
 */
#include "core/connection/client/ResponseIdFilter.h"

bool ResponseIdFilter::accept(const OMClientMessageUp& message) const {
    return ResponseFilter::accept(message) && message.response().messageId() == messageId_;
}
