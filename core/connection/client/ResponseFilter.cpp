/*
 * Accepts on the presence of a response, whatever its id.
 */
#include "core/connection/client/ResponseFilter.h"

bool ResponseFilter::accept(const OMClientMessageUp& message) const {
    return message.hasResponse();
}
