/*
 * Turns the profile and avatar results into text; a held profile appears only as its class name or
 * "(null)", so none of its fields is shown.
 */
#include "core/requests/ProfileResults.h"

std::string OwnProfileLoadedResult::description() const {
    // The profile's fields come with its class; until then each line names the object.
    std::string held = describeHeldObject(profile, "UserProfile");
    std::string text;
    for (const char* label :
         {"Nick", "Last", "First", "Login", "Status", "Country", "City", "Company", "JobTitle"}) {
        // With no profile held, the first line reads "Nick: (null) " and the other eight repeat
        // "(null)".
        text += std::string(label) + ": " + held + " \n";
    }
    return text;
}

std::string ProfileLoadedResult::description() const {
    return "ProfileLoadedResult " + describeHeldObject(profile, "Profile");
}

std::string UserProfileLoadedResult::description() const {
    return "UserProfileLoadedResult " + describeHeldObject(profile, "UserProfile");
}

std::string AvatarLoadedResult::description() const {
    return "AvatarLoadedResult description TODO";
}
