/*
 * Builds a text that names one profile however many are listed, and values that hold the kind
 * alone. The empty check also keeps front() off an empty vector.
 */
#include "core/connection/events/ContactsSuggestionEvent.h"

std::optional<std::string> ContactsSuggestionEvent::displayedMessage() const {
    const auto* profiles = std::any_cast<std::vector<Profile>>(&args);
    if (profiles == nullptr || profiles->empty()) {
        return std::nullopt;
    }
    const Profile& first = profiles->front();
    return first.firstName + " " + first.lastName + " just joined Ombrel.";
}

std::map<std::string, std::any> ContactsSuggestionEvent::userArgsDictionary() const {
    return {{kNotificationTypeKey, kNotificationType}};
}
