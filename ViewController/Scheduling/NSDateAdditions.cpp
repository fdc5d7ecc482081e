/*
 * Moves dates and reads their fields by way of an ICU Gregorian calendar in the context's zone.
 * Each date operation builds its own calendar with calendarAt(), and the two that move a date turn
 * the changed fields back into a time with timeOf(). When ICU fails, the moving methods return the
 * date they were given and componentsOf() returns none. Nothing is shared between calls.
 */
#include "ViewController/Scheduling/NSDateAdditions.h"

#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <chrono>
#include <memory>

namespace {

using Date = NSDateAdditions::Date;

// The caller owns the result: the calendar adopts it in calendarAt(), and timeZoneName() wraps it
// in a unique_ptr. ICU answers an unknown name with its "Etc/Unknown" zone, which keeps GMT, and
// not with null.
icu::TimeZone* zoneOf(const KTDateContext& context) {
    if (context.timeZone.empty()) {
        return icu::TimeZone::createDefault();
    }
    return icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(context.timeZone));
}

// The calendar set to `date`; none when ICU cannot make it.
std::unique_ptr<icu::Calendar> calendarAt(Date date, const KTDateContext& context) {
    UErrorCode status = U_ZERO_ERROR;
    auto calendar = std::make_unique<icu::GregorianCalendar>(zoneOf(context), status);
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count();
    calendar->setTime(static_cast<UDate>(millis), status);
    if (U_FAILURE(status)) {
        return nullptr;
    }
    return calendar;
}

// Changed fields are resolved into a time only here, so this is where ICU reports fields it cannot
// combine.
Date timeOf(icu::Calendar& calendar, Date fallback) {
    UErrorCode status = U_ZERO_ERROR;
    const UDate moved = calendar.getTime(status);
    if (U_FAILURE(status)) {
        return fallback;
    }
    return Date(std::chrono::duration_cast<Date::duration>(
        std::chrono::milliseconds(static_cast<std::int64_t>(moved))));
}

}  // namespace

// The calendar is lenient, so values out of range carry over: hour 25 gives 01:00 on the next day.
Date NSDateAdditions::dateWithHour(Date date, std::int32_t hour, std::int32_t minute,
                                   std::int32_t second, const KTDateContext& context) {
    std::unique_ptr<icu::Calendar> calendar = calendarAt(date, context);
    if (!calendar) {
        return date;
    }
    calendar->set(UCAL_HOUR_OF_DAY, hour);
    calendar->set(UCAL_MINUTE, minute);
    calendar->set(UCAL_SECOND, second);
    // Drops the fraction of a second that `date` may carry, so that equal times of day compare
    // equal.
    calendar->set(UCAL_MILLISECOND, 0);
    return timeOf(*calendar, date);
}

Date NSDateAdditions::dayWithDay(Date date, std::int32_t day, std::int32_t month, std::int32_t year,
                                 const KTDateContext& context) {
    std::unique_ptr<icu::Calendar> calendar = calendarAt(date, context);
    if (!calendar) {
        return date;
    }
    // The time of day is read before the day moves: it is the wall-clock time that
    // stays, also across a change of summer time.
    UErrorCode status = U_ZERO_ERROR;
    const std::int32_t hour = calendar->get(UCAL_HOUR_OF_DAY, status);
    const std::int32_t minute = calendar->get(UCAL_MINUTE, status);
    const std::int32_t second = calendar->get(UCAL_SECOND, status);
    const std::int32_t millisecond = calendar->get(UCAL_MILLISECOND, status);
    if (U_FAILURE(status)) {
        return date;
    }
    // Clearing removes the old date's weekday, week and era along with the rest, leaving only the
    // fields set below to decide the day. It also zeroes the milliseconds, hence their separate
    // restoring.
    calendar->clear();
    // ICU counts months from 0, so December goes in as 11. A day past the month's end rolls over:
    // 31 April becomes 1 May.
    calendar->set(year, month - 1, day, hour, minute, second);
    calendar->set(UCAL_MILLISECOND, millisecond);
    return timeOf(*calendar, date);
}

std::optional<NSDateAdditions::Components> NSDateAdditions::componentsOf(
    Date date, const KTDateContext& context) {
    std::unique_ptr<icu::Calendar> calendar = calendarAt(date, context);
    if (!calendar) {
        return std::nullopt;
    }
    UErrorCode status = U_ZERO_ERROR;
    Components components;
    // The extended year is a single running count without eras, in which 1 BC is 0.
    components.year = calendar->get(UCAL_EXTENDED_YEAR, status);
    components.month = calendar->get(UCAL_MONTH, status) + 1;
    components.day = calendar->get(UCAL_DATE, status);
    components.hour = calendar->get(UCAL_HOUR_OF_DAY, status);
    components.minute = calendar->get(UCAL_MINUTE, status);
    components.second = calendar->get(UCAL_SECOND, status);
    // ICU calls do nothing once `status` holds an error, so one check covers all six reads.
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    return components;
}

std::string NSDateAdditions::timeZoneName(const KTDateContext& context) {
    std::unique_ptr<icu::TimeZone> zone(zoneOf(context));
    icu::UnicodeString identifier;
    zone->getID(identifier);
    std::string name;
    identifier.toUTF8String(name);
    return name;
}
