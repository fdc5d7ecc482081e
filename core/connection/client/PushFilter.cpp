/*
 * Accepts on the presence of a push alone, whatever it contains.
 */
#include "core/connection/client/PushFilter.h"

bool PushFilter::accept(const OMClientMessageUp& message) const {
    return message.hasPushUp();
}
