/*
 * Builds the choices of the scheduling form and turns the chosen ones into values: times of day,
 * recurrence texts and rules, and durations in milliseconds. Day fields come from NSDateAdditions
 * and weekday names from format(), both in the context's time zone, so the number and the weekday
 * in a monthly choice describe the same day. monthlyChoice() and recurrenceRule() both count with
 * weekOfMonth(), which keeps the text shown and the rule in step.
 */
#include "ViewController/Scheduling/SchedulingChoices.h"

#include "ViewController/Scheduling/NSDateAdditions.h"

#include <charconv>
#include <chrono>
#include <optional>

namespace {

constexpr std::int64_t kMillisPerMinute = 60'000;
constexpr std::string_view kMinutesSuffix = " mins";

// Works on a copy and replaces only the locale, so the texts do not follow the user's language
// while the time zone stays the caller's.
KTDateContext inFormLocale(KTDateContext context) {
    context.locale = std::string(SchedulingChoices::kLocale);
    return context;
}

}  // namespace

std::vector<SchedulingChoices::Date> SchedulingChoices::timesOfDay(Date day,
                                                                   const KTDateContext& context) {
    std::vector<Date> times;
    times.reserve(kTimesPerDay);
    for (std::int32_t step = 0; step < kTimesPerDay; ++step) {
        const std::int32_t minutes = step * kMinutesPerTimeStep;
        // With steps of 15 minutes, step 5 would be 75 minutes, or 01:15. On a day when the clocks
        // skip an hour, the skipped times land on later ones, so the list keeps its length but
        // holds some times twice.
        times.push_back(NSDateAdditions::dateWithHour(day, minutes / 60, minutes % 60, 0, context));
    }
    return times;
}

std::vector<std::string> SchedulingChoices::recurrenceChoices(Date start,
                                                              const KTDateContext& context) {
    // The last choice depends on `start`, so the list has to be built again when the start date
    // changes.
    return {"Non recurring", "Once a week", "Once every other week", monthlyChoice(start, context)};
}

std::string SchedulingChoices::monthlyChoice(Date start, const KTDateContext& context) {
    std::optional<NSDateAdditions::Components> day = NSDateAdditions::componentsOf(start, context);
    // Without a readable date the week is 0, which ordinal() leaves as a bare "0".
    const std::int32_t week = day ? weekOfMonth(day->day) : 0;
    return ordinal(week) + " " + format(start, "EEEE", context) + " of the month";
}

// "45 mins" gives 45 * 60,000 = 2,700,000. A text without the suffix gives 0.
std::int64_t SchedulingChoices::durationInMillis(std::string_view choice) {
    const std::size_t end = choice.find(kMinutesSuffix);
    if (end == std::string_view::npos) {
        return 0;
    }
    std::int64_t minutes = 0;
    const auto [stop, error] = std::from_chars(choice.data(), choice.data() + end, minutes);
    // The digits must reach right up to the suffix: "1.5 mins" stops at the point and gives 0.
    if (error != std::errc() || stop != choice.data() + end) {
        return 0;
    }
    return minutes * kMillisPerMinute;
}

std::int64_t SchedulingChoices::millisSince1970(Date date) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count();
}

std::string SchedulingChoices::recurrenceRule(std::int64_t recurringCase, Date start,
                                              const KTDateContext& context) {
    switch (recurringCase) {
        case kWeekly:
            return "FREQ=WEEKLY";
        case kEveryOtherWeek:
            return "FREQ=WEEKLY;INTERVAL=2";
        case kMonthly: {
            std::optional<NSDateAdditions::Components> day =
                NSDateAdditions::componentsOf(start, context);
            if (!day) {
                return {};
            }
            // A start on Tuesday the 15th gives "FREQ=MONTHLY;BYDAY=3TU", the third Tuesday.
            return "FREQ=MONTHLY;BYDAY=" + std::to_string(weekOfMonth(day->day)) +
                   weekdayCode(start, context);
        }
        // An empty rule stands for no recurrence, and unknown cases get it too.
        default:
            return {};
    }
}

// Counts which occurrence of its weekday the day is, not the calendar row: days 1 to 7 give 1, the
// 8th gives 2 and the 31st gives 5.
std::int32_t SchedulingChoices::weekOfMonth(std::int32_t dayOfMonth) {
    return (dayOfMonth - 1) / 7 + 1;
}

// "EEEEEE" is the two-letter weekday, such as "Tu", which the rule needs in capitals.
std::string SchedulingChoices::weekdayCode(Date date, const KTDateContext& context) {
    std::string code = format(date, "EEEEEE", context);
    for (char& letter : code) {
        if (letter >= 'a' && letter <= 'z') {
            letter = static_cast<char>(letter - 'a' + 'A');
        }
    }
    return code;
}

std::string SchedulingChoices::ordinal(std::int32_t number) {
    const std::string digits = std::to_string(number);
    if (number <= 0) {
        return digits;
    }
    // 11, 12 and 13 take "th" despite their last digit, and so does 112, while 21 becomes "21st".
    const std::int32_t lastTwo = number % 100;
    if (lastTwo >= 11 && lastTwo <= 13) {
        return digits + "th";
    }
    switch (number % 10) {
        case 1:
            return digits + "st";
        case 2:
            return digits + "nd";
        case 3:
            return digits + "rd";
        default:
            return digits + "th";
    }
}

std::string SchedulingChoices::format(Date date, std::string_view pattern,
                                      const KTDateContext& context) {
    return KTDateAdditions::stringWithFormat(date, pattern, inFormLocale(context));
}
