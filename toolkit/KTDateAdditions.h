#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Where "now" is and in which time zone and locale dates are read and shown. The
// default is the present moment with the user's time zone and locale; tests pin all
// three.
struct KTDateContext {
    std::chrono::system_clock::time_point now = std::chrono::system_clock::now();
    std::string timeZone;  // IANA name, e.g. "Europe/London"; empty: the user's zone
    std::string locale;    // e.g. "en_GB"; empty: the user's locale

    static KTDateContext current() { return {}; }
};

// How a date stands against today, for the conference, activity and meeting lists.
enum class DateIntervalStatus : std::int32_t {
    Today = 0,
    DayBeforeYesterday = 1,
    Yesterday = 2,
    EarlierThisWeek = 3,
    PreviousWeek = 4,
    EarlierThisMonth = 5,
    PreviousMonth = 6,
    ThisYear = 7,  // only dayYearInterval gives it
    Other = 8,     // older, or in the future
};

// Date helpers over ICU, all in the Gregorian calendar. Each call builds its own
// calendar and formatter, so every one may run on any thread.
class KTDateAdditions {
  public:
    using Date = std::chrono::system_clock::time_point;

    // The locale of the list formats below.
    static constexpr std::string_view kListLocale = "en_GB";

    // Parses "dd/MM/yyyy"; none when the text does not fit it entirely.
    static std::optional<Date> dateWithString(std::string_view text,
                                              const KTDateContext& context = {});

    // Whole seconds since 1970-01-01 UTC, times 1000.
    static std::int64_t currentTimeInMillis();

    // `date` moved by `days` calendar days (negative moves back).
    static Date datewithAppendingDays(Date date, std::int64_t days,
                                      const KTDateContext& context = {});

    // The date in an ICU pattern ("hh:mm a"), in the context's locale and time zone;
    // empty for an empty or malformed pattern.
    static std::string stringWithFormat(Date date, std::string_view pattern,
                                        const KTDateContext& context = {});

    // "EE dd/MM" in the user's locale.
    static std::string stringForShortFormat(Date date, const KTDateContext& context = {});

    // Classifies by the calendar-day, week and month differences between the date and
    // today: two days back, one day back, the same day, the previous week of the same
    // month, the previous month, earlier this week, earlier this month, else Other.
    static DateIntervalStatus intervalStatus(Date date, const KTDateContext& context = {});

    // Today when on today's date, else ThisYear when in the current year, else Other.
    static DateIntervalStatus dayYearInterval(Date date, const KTDateContext& context = {});

    // The date formatted for a class, in the list locale (empty for ThisYear and for
    // values outside the enumeration).
    static std::string formatForIntervalStatus(Date date, DateIntervalStatus status,
                                               const KTDateContext& context = {});
    static std::string shortFormatForIntervalStatus(Date date, DateIntervalStatus status,
                                                    const KTDateContext& context = {});
    static std::string formatDayForIntervalStatus(Date date, DateIntervalStatus status,
                                                  const KTDateContext& context = {});

    static std::string shortStringWithInterval(Date date, const KTDateContext& context = {});
    static std::string stringDayWithInterval(Date date, const KTDateContext& context = {});

    // By dayYearInterval, in the user's locale: the short time for today, month and
    // day for this year, the short date otherwise.
    static std::string stringWithInterval(Date date, const KTDateContext& context = {});
};
