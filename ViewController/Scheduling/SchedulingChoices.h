#pragma once

#include "toolkit/KTDateAdditions.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// What the scheduling form offers and sends, apart from its widgets: the times of day,
// durations and recurrences of its three lists, and the values they turn into for the
// request (milliseconds, the iCalendar recurrence rule). Dates are read in the context's
// time zone, the user's by default, and named in the form's own locale. Qt-free.
class SchedulingChoices {
  public:
    using Date = KTDateAdditions::Date;

    // The locale of the form's dates, whatever the user's: the weekday codes of the
    // recurrence rule must be English.
    static constexpr std::string_view kLocale = "en_GB";
    static constexpr std::string_view kTimePattern = "hh:mm a";
    static constexpr std::string_view kDateLinePattern = "eeee, MMMM dd, yyyy HH:mm a";

    static constexpr std::int32_t kTimesPerDay = 96;
    static constexpr std::int32_t kMinutesPerTimeStep = 15;
    static constexpr std::int32_t kInitialHour = 9;

    static constexpr std::array<std::string_view, 7> kDurations = {
        "15 mins", "30 mins", "60 mins", "90 mins", "120 mins", "180 mins", "240 mins"};
    static constexpr std::string_view kInitialDuration = "60 mins";

    // The index of the recurrence chosen, as the form keeps it.
    static constexpr std::int64_t kNoneChosen = -1;
    static constexpr std::int64_t kNonRecurring = 0;
    static constexpr std::int64_t kWeekly = 1;
    static constexpr std::int64_t kEveryOtherWeek = 2;
    static constexpr std::int64_t kMonthly = 3;

    // The 96 times of `day`, 00:00 to 23:45, 15 minutes apart by the clock (on a day
    // that changes summer time too).
    static std::vector<Date> timesOfDay(Date day, const KTDateContext& context = {});
    // The four recurrence choices; the monthly one names `start`'s week and weekday.
    static std::vector<std::string> recurrenceChoices(Date start,
                                                      const KTDateContext& context = {});
    // "2nd Wednesday of the month" for a Wednesday the 10th.
    static std::string monthlyChoice(Date start, const KTDateContext& context = {});

    // The number before " mins", in milliseconds; 0 for a text without one.
    static std::int64_t durationInMillis(std::string_view choice);
    // Milliseconds since 1970, truncated, as the request carries the start.
    static std::int64_t millisSince1970(Date date);
    // The rule for the choice, "" for none or a one-off conference.
    static std::string recurrenceRule(std::int64_t recurringCase, Date start,
                                      const KTDateContext& context = {});

    // Which of its month's weeks a day is in: 1 for days 1-7, ..., 5 for 29-31.
    static std::int32_t weekOfMonth(std::int32_t dayOfMonth);
    // The iCalendar weekday code: "MO" ... "SU".
    static std::string weekdayCode(Date date, const KTDateContext& context = {});
    // "1st", "2nd", "3rd", "4th", "11th", "22nd"; a number up to 0 stands alone.
    static std::string ordinal(std::int32_t number);
    // The date in the pattern, in the form's locale.
    static std::string format(Date date, std::string_view pattern,
                              const KTDateContext& context = {});
};
