/*
 * Builds each text from a fixed prefix and describeHeldObject, given the pointer and a class name.
 */
#include "core/requests/ConferenceResults.h"

std::string ConferenceResult::description() const {
    return "Conference result: " + describeHeldObject(conference, "Conference");
}

std::string UserInvitedResult::description() const {
    return "UserInvitedResult " + describeHeldObject(user, "ConferenceUser");
}
