#pragma once

#include "core/connection/events/BusinessEvent.h"

#include <string>
#include <vector>

// Users the server suggests as contacts have joined.
class ContactsSuggestionEvent : public BusinessEvent {
  public:
    KT_EVENT_TYPE(ContactsSuggestionEvent)

    static constexpr int kNotificationType = 7;

    // What the notification needs of a suggested profile.
    struct Profile {
        std::string firstName;
        std::string lastName;
    };

    explicit ContactsSuggestionEvent(std::vector<Profile> profiles)
        : BusinessEvent(std::move(profiles)) {}

    // About the first profile; none for an empty list.
    std::optional<std::string> displayedMessage() const override;
    std::map<std::string, std::any> userArgsDictionary() const override;
};
