#pragma once

#include "platform/di/Container.h"
#include "toolkit/KTBusinessObject.h"
#include "toolkit/KTDateAdditions.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

using EventDate = KTDateAdditions::Date;
using OptionalText = std::optional<std::string>;

// One entry of the activity feed, with its texts ready to show (EventMapper makes
// them). An event from the server is filed under its id's text; one made locally
// keeps a number of the process-wide counter. Also the base of the contact events.
#define EVENT_PROPERTIES(X)                                         \
    X(EventDate, date, Date)                                        \
    X(OptionalText, title, Title)                                   \
    X(OptionalText, subtitle, Subtitle) X(std::int32_t, type, Type) \
        X(OptionalText, associatedId, AssociatedId)

class Event : public KTBusinessObject {
    KT_BUSINESS_OBJECT(Event, KTBusinessObject, EVENT_PROPERTIES)

  public:
    static constexpr platform::di::Scope kContainerScope = platform::di::Scope::PerLookup;

    // The time of a protocol timestamp, in milliseconds since 1970.
    static EventDate dateFromMilliseconds(std::int64_t milliseconds);

    std::vector<std::string> excludedKeyPathForUpdate() const override { return {"date"}; }
};
