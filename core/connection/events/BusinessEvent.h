#pragma once

#include "toolkit/KTEvent.h"

#include <any>
#include <map>
#include <optional>
#include <string>

// An event that carries what a user notification shows: its text and the values
// the notification hands back when the user opens it.
class BusinessEvent : public KTEvent {
  public:
    KT_EVENT_TYPE(BusinessEvent)

    // The key of the notification kind in userArgsDictionary().
    static constexpr const char* kNotificationTypeKey = "NotifType";

    explicit BusinessEvent(std::any args) : args(std::move(args)) {}

    // The notification text; none when there is nothing to tell.
    virtual std::optional<std::string> displayedMessage() const { return std::nullopt; }
    virtual std::map<std::string, std::any> userArgsDictionary() const { return {}; }

    std::any args;
};
