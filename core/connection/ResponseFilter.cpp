/*
 * Accepts a server message only when its response field is set.
 */
#include "core/connection/ResponseFilter.h"

bool ResponseFilter::accept(const OMClientMessageUp& message) const {
    return message.hasResponse();
}
