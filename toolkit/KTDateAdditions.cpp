/*
 * Parses, shifts, classifies and formats dates with ICU. Classification turns the date and the
 * context's "now" into calendar positions in one time zone, subtracts them, and picks a status
 * from the differences. The formatting methods map that status to a fixed word or an ICU pattern,
 * or let ICU choose a localized style. Failures inside ICU surface as an empty string, an empty
 * optional, the unchanged date or the status Other, depending on the method.
 */
#include "toolkit/KTDateAdditions.h"

#include <unicode/datefmt.h>
#include <unicode/dtptngen.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <limits>
#include <memory>

namespace {

using Date = KTDateAdditions::Date;
using Status = DateIntervalStatus;

// The calendar year ("yyyy"): "Y" would be the week-based year, which differs from
// it in the last and first days of a year.
constexpr std::string_view kDatePattern = "MM/dd/yyyy";

// ICU's UDate is a floating-point count of milliseconds since 1970, so anything finer than a
// millisecond is dropped here.
UDate toUDate(Date date) {
    return static_cast<UDate>(
        std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count());
}

Date fromUDate(UDate value) {
    return Date(std::chrono::duration_cast<Date::duration>(
        std::chrono::milliseconds(static_cast<std::int64_t>(value))));
}

icu::Locale localeOf(std::string_view name) {
    if (name.empty()) {
        return icu::Locale::getDefault();
    }
    // The view is copied into a string first because ICU needs a null-terminated name, which a
    // view does not promise.
    return icu::Locale::createCanonical(std::string(name).c_str());
}

// Returns a new zone that the caller must hand on to an owner; the callers here pass it straight
// to ICU functions that adopt it. ICU answers an unknown name with a zone that behaves like GMT,
// not with null.
icu::TimeZone* zoneOf(const KTDateContext& context) {
    if (context.timeZone.empty()) {
        return icu::TimeZone::createDefault();
    }
    return icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(context.timeZone));
}

std::unique_ptr<icu::Calendar> calendarFor(const KTDateContext& context) {
    UErrorCode status = U_ZERO_ERROR;
    auto calendar =
        std::make_unique<icu::GregorianCalendar>(zoneOf(context), localeOf(context.locale), status);
    if (U_FAILURE(status)) {
        return nullptr;
    }
    return calendar;
}

std::string toUTF8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

// Takes over the formatter and gives it the context's zone, since a fresh ICU formatter uses the
// default one. A null formatter, which ICU's factory functions return on failure, yields empty
// text.
std::string formatWith(std::unique_ptr<icu::DateFormat> formatter, Date date,
                       const KTDateContext& context) {
    if (!formatter) {
        return {};
    }
    formatter->adoptTimeZone(zoneOf(context));
    icu::UnicodeString text;
    formatter->format(toUDate(date), text);
    return toUTF8(text);
}

std::string formatPattern(Date date, std::string_view pattern, std::string_view locale,
                          const KTDateContext& context) {
    // Also the way out for ThisYear, for which longPattern has no pattern.
    if (pattern.empty()) {
        return {};
    }
    UErrorCode status = U_ZERO_ERROR;
    auto formatter = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString::fromUTF8(pattern),
                                                             localeOf(locale), status);
    if (U_FAILURE(status)) {
        return {};
    }
    return formatWith(std::move(formatter), date, context);
}

// The calendar positions that the classification compares.
struct DayPosition {
    std::int64_t julianDay = 0;
    std::int64_t weekStart = 0;   // Julian day of the first day of its week
    std::int64_t monthIndex = 0;  // year * 12 + month
    std::int32_t year = 0;
};

// Reads the fields in the calendar's own time zone, so the Julian day changes at local midnight.
// Subtracting two of them counts midnights crossed, not spans of 24 hours: 23:50 and 00:10 the
// next day are one day apart.
std::optional<DayPosition> positionOf(icu::Calendar& calendar, Date date) {
    UErrorCode status = U_ZERO_ERROR;
    calendar.setTime(toUDate(date), status);
    DayPosition position;
    position.julianDay = calendar.get(UCAL_JULIAN_DAY, status);
    std::int32_t weekday = calendar.get(UCAL_DAY_OF_WEEK, status);
    std::int32_t first = calendar.getFirstDayOfWeek(status);
    // Steps back to the locale's first weekday; adding 7 keeps the remainder from going negative.
    // With weeks starting on Monday (2), a Wednesday (4) goes back 2 days and a Sunday (1) goes
    // back (1 - 2 + 7) % 7 = 6.
    position.weekStart = position.julianDay - ((weekday - first + 7) % 7);
    position.year = calendar.get(UCAL_EXTENDED_YEAR, status);
    // ICU months count from 0, so December 2023 is 24287 and January 2024 is 24288: neighbouring
    // months differ by 1 across a year's end too.
    position.monthIndex = std::int64_t{position.year} * 12 + calendar.get(UCAL_MONTH, status);
    // One check is enough, because ICU calls given a failed status leave it failed.
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    return position;
}

struct Differences {
    std::int64_t days;
    std::int64_t weeks;
    std::int64_t months;
    bool sameYear;
};

// Differences are now minus then, so past dates give positive numbers. Both positions come from
// the same calendar and so share zone and week start; week starts therefore lie a multiple of 7
// apart and the division is exact.
std::optional<Differences> differencesFromNow(Date date, const KTDateContext& context) {
    std::unique_ptr<icu::Calendar> calendar = calendarFor(context);
    if (!calendar) {
        return std::nullopt;
    }
    std::optional<DayPosition> then = positionOf(*calendar, date);
    std::optional<DayPosition> now = positionOf(*calendar, context.now);
    if (!then || !now) {
        return std::nullopt;
    }
    return Differences{now->julianDay - then->julianDay, (now->weekStart - then->weekStart) / 7,
                       now->monthIndex - then->monthIndex, now->year == then->year};
}

// Words in single quotes are literal text; unquoted, ICU would read their letters as date fields.
// ThisYear and values outside the enumeration give an empty pattern.
std::string_view longPattern(Status status) {
    switch (status) {
        case Status::Today:
            return "'Today'\nh:mm a";
        case Status::Yesterday:
            return "'Yesterday'\nh:mm a";
        case Status::DayBeforeYesterday:
        case Status::EarlierThisWeek:
            return "EEEE\nh:mm a";
        case Status::PreviousWeek:
        case Status::EarlierThisMonth:
            return "EEEE dd\nh:mm a";
        case Status::PreviousMonth:
        case Status::Other:
            return "MM/dd/yyyy\nh:mm a";
        case Status::ThisYear:
            break;
    }
    return {};
}

}  // namespace

std::optional<Date> KTDateAdditions::dateWithString(std::string_view text,
                                                    const KTDateContext& context) {
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat formatter(icu::UnicodeString("dd/MM/yyyy"), localeOf(context.locale),
                                    status);
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    formatter.adoptTimeZone(zoneOf(context));
    // Strict parsing rejects impossible dates such as 31/02/2024, which lenient parsing would roll
    // over into March.
    formatter.setLenient(false);
    icu::UnicodeString input = icu::UnicodeString::fromUTF8(text);
    icu::ParsePosition position(0);
    UDate value = formatter.parse(input, position);
    // ICU stops at the first character it cannot use and still reports success, so the end
    // position must be checked too; otherwise "01/02/2024x" would pass.
    if (position.getErrorIndex() >= 0 || position.getIndex() != input.length()) {
        return std::nullopt;
    }
    return fromUDate(value);
}

std::int64_t KTDateAdditions::currentTimeInMillis() {
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::system_clock::now().time_since_epoch());
    // The part below one second is already gone: 1700000000987 ms comes out as 1700000000000.
    return static_cast<std::int64_t>(seconds.count()) * 1000;
}

Date KTDateAdditions::datewithAppendingDays(Date date, std::int64_t days,
                                            const KTDateContext& context) {
    std::unique_ptr<icu::Calendar> calendar = calendarFor(context);
    // ICU takes a 32-bit amount, so a larger count returns the date unchanged instead of being cut
    // to a wrong number.
    if (!calendar || days > std::numeric_limits<std::int32_t>::max() ||
        days < std::numeric_limits<std::int32_t>::min()) {
        return date;
    }
    UErrorCode status = U_ZERO_ERROR;
    calendar->setTime(toUDate(date), status);
    // Moves the calendar field and not a fixed number of seconds, which keeps the local time of
    // day when a clock change lies in between.
    calendar->add(UCAL_DATE, static_cast<std::int32_t>(days), status);
    UDate moved = calendar->getTime(status);
    if (U_FAILURE(status)) {
        return date;
    }
    return fromUDate(moved);
}

std::string KTDateAdditions::stringWithFormat(Date date, std::string_view pattern,
                                              const KTDateContext& context) {
    return formatPattern(date, pattern, context.locale, context);
}

std::string KTDateAdditions::stringForShortFormat(Date date, const KTDateContext& context) {
    return formatPattern(date, "EE dd/MM", context.locale, context);
}

// The classes overlap, so the order of the tests decides. Day differences come first: yesterday
// stays Yesterday even if it fell in the previous week or month. Future dates have negative days
// and end as Other.
DateIntervalStatus KTDateAdditions::intervalStatus(Date date, const KTDateContext& context) {
    std::optional<Differences> difference = differencesFromNow(date, context);
    if (!difference || difference->days < 0) {
        return Status::Other;
    }
    if (difference->days == 2) {
        return Status::DayBeforeYesterday;
    }
    if (difference->days == 1) {
        return Status::Yesterday;
    }
    if (difference->days == 0) {
        return Status::Today;
    }
    if (difference->weeks == 1 && difference->months == 0) {
        return Status::PreviousWeek;
    }
    // Tested before the current week, so the month wins: on Friday 2 February 2024, Monday 29
    // January is 4 days back in the same Monday-based week, yet counts as PreviousMonth.
    if (difference->months == 1) {
        return Status::PreviousMonth;
    }
    if (difference->weeks == 0 && difference->months == 0) {
        return Status::EarlierThisWeek;
    }
    // Week differences 0 and 1 within this month are already taken, so what remains is at least
    // two weeks back.
    if (difference->months == 0) {
        return Status::EarlierThisMonth;
    }
    return Status::Other;
}

DateIntervalStatus KTDateAdditions::dayYearInterval(Date date, const KTDateContext& context) {
    std::optional<Differences> difference = differencesFromNow(date, context);
    if (!difference) {
        return Status::Other;
    }
    if (difference->days == 0) {
        return Status::Today;
    }
    // Unlike intervalStatus, this accepts future dates: a day later in the current year is
    // ThisYear.
    return difference->sameYear ? Status::ThisYear : Status::Other;
}

std::string KTDateAdditions::formatForIntervalStatus(Date date, DateIntervalStatus status,
                                                     const KTDateContext& context) {
    return formatPattern(date, longPattern(status), kListLocale, context);
}

std::string KTDateAdditions::shortFormatForIntervalStatus(Date date, DateIntervalStatus status,
                                                          const KTDateContext& context) {
    // Today and yesterday both show the bare time, without a word to tell them apart; other
    // classes use the long pattern.
    if (status == Status::Today || status == Status::Yesterday) {
        return formatPattern(date, "h:mm a", kListLocale, context);
    }
    return formatPattern(date, longPattern(status), kListLocale, context);
}

std::string KTDateAdditions::formatDayForIntervalStatus(Date date, DateIntervalStatus status,
                                                        const KTDateContext& context) {
    switch (status) {
        case Status::Today:
            return "Today";
        case Status::DayBeforeYesterday:
            return "Before yesterday";
        case Status::Yesterday:
            return "Yesterday";
        case Status::EarlierThisWeek:
        case Status::PreviousWeek:
        case Status::EarlierThisMonth:
        case Status::PreviousMonth:
        case Status::Other:
            return formatPattern(date, kDatePattern, kListLocale, context);
        case Status::ThisYear:
            break;
    }
    return {};
}

std::string KTDateAdditions::shortStringWithInterval(Date date, const KTDateContext& context) {
    // The same context serves both calls, so the class and the text agree on time zone.
    return shortFormatForIntervalStatus(date, intervalStatus(date, context), context);
}

std::string KTDateAdditions::stringDayWithInterval(Date date, const KTDateContext& context) {
    return formatDayForIntervalStatus(date, intervalStatus(date, context), context);
}

std::string KTDateAdditions::stringWithInterval(Date date, const KTDateContext& context) {
    icu::Locale locale = localeOf(context.locale);
    switch (dayYearInterval(date, context)) {
        case Status::Today:
            return formatWith(std::unique_ptr<icu::DateFormat>(icu::DateFormat::createTimeInstance(
                                  icu::DateFormat::kShort, locale)),
                              date, context);
        case Status::ThisYear: {
            UErrorCode status = U_ZERO_ERROR;
            std::unique_ptr<icu::DateTimePatternGenerator> generator(
                icu::DateTimePatternGenerator::createInstance(locale, status));
            if (U_FAILURE(status)) {
                return {};
            }
            // "MMdd" names the wanted fields, not their order; the generator returns the locale's
            // own arrangement, such as day first for en_GB and month first for en_US.
            icu::UnicodeString pattern = generator->getBestPattern("MMdd", status);
            if (U_FAILURE(status)) {
                return {};
            }
            return formatPattern(date, toUTF8(pattern), context.locale, context);
        }
        // Reached for dates in other years, and also when the calendar differences could not be
        // computed.
        default:
            return formatWith(std::unique_ptr<icu::DateFormat>(icu::DateFormat::createDateInstance(
                                  icu::DateFormat::kShort, locale)),
                              date, context);
    }
}
