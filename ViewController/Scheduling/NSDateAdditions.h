#pragma once

#include "toolkit/KTDateAdditions.h"

#include <cstdint>
#include <optional>
#include <string>

// The scheduling form's date arithmetic over ICU's Gregorian calendar, in the context's
// time zone (the user's by default): a date moved to another time of day or to another
// day, and the fields it is read by. Qt-free; any thread.
class NSDateAdditions {
  public:
    using Date = KTDateAdditions::Date;

    struct Components {
        std::int32_t year = 0;
        std::int32_t month = 0;  // 1-12
        std::int32_t day = 0;    // 1-31
        std::int32_t hour = 0;
        std::int32_t minute = 0;
        std::int32_t second = 0;
    };

    // The date's year, month and day at that time of day. A time that the clocks skip
    // on that day (summer time) lands as far past the skip as it was meant to be in it,
    // as the calendar does.
    static Date dateWithHour(Date date, std::int32_t hour, std::int32_t minute, std::int32_t second,
                             const KTDateContext& context = {});
    // The date's time of day on that day, month (1-12) and year.
    static Date dayWithDay(Date date, std::int32_t day, std::int32_t month, std::int32_t year,
                           const KTDateContext& context = {});
    // None only when the calendar cannot be made.
    static std::optional<Components> componentsOf(Date date, const KTDateContext& context = {});
    // The zone's name as the system gives it ("Europe/London").
    static std::string timeZoneName(const KTDateContext& context = {});
};
