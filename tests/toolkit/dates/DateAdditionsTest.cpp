/*
 * Checks how dates are sorted into bands such as today, previous week or previous month, and how
 * each band is turned into text. Each call that depends on the present takes a context with the
 * current time, zone and locale, so the results do not vary with the machine's clock or settings.
 * The first tests fix the bands, the later ones the texts, parsing and day arithmetic built around
 * them. The last test alone reads the real clock.
 */
#include "toolkit/KTDateAdditions.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono;
using Status = DateIntervalStatus;

// Builds a UTC time point. Noon is the default, so a case that does not care about the time stays
// well away from the day boundaries.
KTDateAdditions::Date at(int y, unsigned m, unsigned d, int hour = 12, int minute = 0) {
    return sys_days{year{y} / month{m} / day{d}} + hours{hour} + minutes{minute};
}

KTDateContext britishInUTC(KTDateAdditions::Date now) {
    return KTDateContext{now, "UTC", "en_GB"};
}

struct StatusCase {
    const char* name;
    KTDateAdditions::Date date;
    Status status;
};

// Shows which rule wins when several fit. 30 December is two days back and also in last month, and
// the distance in days decides. 29 December is in the current week but three days back, and there
// the month change wins over the week. Tomorrow falls into no band, though a later hour of today
// still counts as today.
TEST(DateAdditionsTest, IntervalStatusAcrossAYearBoundary) {
    // Thursday 1 January 2026; the week runs from Monday 29 December.
    KTDateContext context = britishInUTC(at(2026, 1, 1, 10));
    const StatusCase cases[] = {
        {"earlier today", at(2026, 1, 1, 8), Status::Today},
        {"later today", at(2026, 1, 1, 23, 59), Status::Today},
        {"yesterday, last year", at(2025, 12, 31, 23), Status::Yesterday},
        {"two days ago, last year", at(2025, 12, 30), Status::DayBeforeYesterday},
        {"this week, last month", at(2025, 12, 29), Status::PreviousMonth},
        {"mid last month", at(2025, 12, 15), Status::PreviousMonth},
        {"two months ago", at(2025, 11, 30), Status::Other},
        {"a year ago today", at(2025, 1, 1, 8), Status::Other},
        {"tomorrow", at(2026, 1, 2, 8), Status::Other},
    };
    for (const StatusCase& c : cases) {
        EXPECT_EQ(KTDateAdditions::intervalStatus(c.date, context), c.status) << c.name;
    }
}

// Distance in days also wins over the week: seen from Wednesday the 18th, Monday the 16th is the
// day before yesterday. Sunday the 15th is three days back and in the week before, while Sunday
// the 8th is one week further and falls back to the month. The cases from 2025 guard against
// comparing day and month without the year.
TEST(DateAdditionsTest, IntervalStatusWithinAMonth) {
    // Wednesday 18 March 2026; the week runs from Monday 16 March.
    KTDateContext wednesday = britishInUTC(at(2026, 3, 18, 12));
    const StatusCase cases[] = {
        {"Monday", at(2026, 3, 16), Status::DayBeforeYesterday},
        {"Tuesday", at(2026, 3, 17), Status::Yesterday},
        {"last Sunday", at(2026, 3, 15), Status::PreviousWeek},
        {"last Monday", at(2026, 3, 9), Status::PreviousWeek},
        {"two Sundays ago", at(2026, 3, 8), Status::EarlierThisMonth},
        {"the first", at(2026, 3, 1), Status::EarlierThisMonth},
        {"end of February", at(2026, 2, 28), Status::PreviousMonth},
        {"January", at(2026, 1, 31), Status::Other},
        {"a year ago, two days back", at(2025, 3, 16), Status::Other},
        {"a year ago, yesterday", at(2025, 3, 17), Status::Other},
    };
    for (const StatusCase& c : cases) {
        EXPECT_EQ(KTDateAdditions::intervalStatus(c.date, wednesday), c.status) << c.name;
    }
    // Moving the present to Friday leaves Tuesday three days back in the same week, the gap that
    // EarlierThisWeek needs.
    KTDateContext friday = britishInUTC(at(2026, 3, 20, 12));
    EXPECT_EQ(KTDateAdditions::intervalStatus(at(2026, 3, 17), friday), Status::EarlierThisWeek);
    EXPECT_EQ(KTDateAdditions::intervalStatus(at(2026, 3, 18), friday), Status::DayBeforeYesterday);
}

// A coarser split than intervalStatus(): today, the same calendar year, or anything else. The last
// hour of 31 December 2025 is already outside, and so is the same day and month one year back.
TEST(DateAdditionsTest, DayYearInterval) {
    KTDateContext context = britishInUTC(at(2026, 3, 18, 12));
    EXPECT_EQ(KTDateAdditions::dayYearInterval(at(2026, 3, 18, 1), context), Status::Today);
    EXPECT_EQ(KTDateAdditions::dayYearInterval(at(2026, 1, 1, 0), context), Status::ThisYear);
    EXPECT_EQ(KTDateAdditions::dayYearInterval(at(2025, 12, 31, 23), context), Status::Other);
    EXPECT_EQ(KTDateAdditions::dayYearInterval(at(2025, 3, 18, 12), context), Status::Other);
}

TEST(DateAdditionsTest, ListFormatsUseTheCalendarYear) {
    KTDateContext context = britishInUTC(at(2026, 1, 1, 10));
    // 29 December 2025 already belongs to the first week of 2026.
    auto lateDecember = at(2025, 12, 29, 15, 5);
    // A pattern that used the year of the week instead of the calendar year would print 12/29/2026
    // here.
    EXPECT_EQ(KTDateAdditions::formatDayForIntervalStatus(lateDecember, Status::Other, context),
              "12/29/2025");
    EXPECT_EQ(
        KTDateAdditions::formatForIntervalStatus(lateDecember, Status::PreviousMonth, context),
        "12/29/2025\n3:05 pm");
}

// The formatters take the status as given and do not check it against the date, so one date can be
// run through each status. ThisYear and a value outside the enumeration give empty texts.
TEST(DateAdditionsTest, FormatsByStatus) {
    KTDateContext context = britishInUTC(at(2026, 3, 18, 12));
    auto date = at(2026, 3, 17, 15, 5);  // a Tuesday
    struct Case {
        Status status;
        const char* full;
        // Differs from the full form for Today and Yesterday, where the word is dropped and the
        // time is left alone.
        const char* shortForm;
        const char* day;
    };
    const Case cases[] = {
        {Status::Today, "Today\n3:05 pm", "3:05 pm", "Today"},
        {Status::DayBeforeYesterday, "Tuesday\n3:05 pm", "Tuesday\n3:05 pm", "Before yesterday"},
        {Status::Yesterday, "Yesterday\n3:05 pm", "3:05 pm", "Yesterday"},
        {Status::EarlierThisWeek, "Tuesday\n3:05 pm", "Tuesday\n3:05 pm", "03/17/2026"},
        {Status::PreviousWeek, "Tuesday 17\n3:05 pm", "Tuesday 17\n3:05 pm", "03/17/2026"},
        {Status::EarlierThisMonth, "Tuesday 17\n3:05 pm", "Tuesday 17\n3:05 pm", "03/17/2026"},
        {Status::PreviousMonth, "03/17/2026\n3:05 pm", "03/17/2026\n3:05 pm", "03/17/2026"},
        {Status::ThisYear, "", "", ""},
        {Status::Other, "03/17/2026\n3:05 pm", "03/17/2026\n3:05 pm", "03/17/2026"},
        {static_cast<Status>(42), "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.status));
        EXPECT_EQ(KTDateAdditions::formatForIntervalStatus(date, c.status, context), c.full);
        EXPECT_EQ(KTDateAdditions::shortFormatForIntervalStatus(date, c.status, context),
                  c.shortForm);
        EXPECT_EQ(KTDateAdditions::formatDayForIntervalStatus(date, c.status, context), c.day);
    }
    // These two work out the status themselves: the 17th is the day before the context's 18th,
    // hence the results of the Yesterday row.
    EXPECT_EQ(KTDateAdditions::shortStringWithInterval(date, context), "3:05 pm");
    EXPECT_EQ(KTDateAdditions::stringDayWithInterval(date, context), "Yesterday");
}

// The text gets longer with distance: the time for today, day and month within the year, the full
// date before that. The locale sets the order, so 7 January is 07/01 in British and 01/07 in
// American form.
TEST(DateAdditionsTest, StringWithIntervalInTheUsersLocale) {
    KTDateContext context = britishInUTC(at(2026, 3, 18, 12));
    EXPECT_EQ(KTDateAdditions::stringWithInterval(at(2026, 3, 18, 9, 30), context), "09:30");
    EXPECT_EQ(KTDateAdditions::stringWithInterval(at(2026, 1, 7), context), "07/01");
    EXPECT_EQ(KTDateAdditions::stringWithInterval(at(2025, 12, 31), context), "31/12/2025");
    EXPECT_EQ(KTDateAdditions::stringForShortFormat(at(2026, 3, 17), context), "Tue 17/03");

    KTDateContext american{at(2026, 3, 18, 12), "UTC", "en_US"};
    EXPECT_EQ(KTDateAdditions::stringWithInterval(at(2026, 1, 7), american), "01/07");
}

TEST(DateAdditionsTest, StringWithAPatternOfTheCaller) {
    KTDateContext english{at(2026, 3, 18, 12), "UTC", "en"};
    EXPECT_EQ(KTDateAdditions::stringWithFormat(at(2026, 3, 18, 15, 5), "hh:mm a", english),
              "03:05 PM");
    // On the 12-hour clock, half past midnight is hour 12, not 00.
    EXPECT_EQ(KTDateAdditions::stringWithFormat(at(2026, 3, 18, 0, 30), "hh:mm a", english),
              "12:30 AM");
    EXPECT_EQ(KTDateAdditions::stringWithFormat(at(2026, 3, 18), "", english), "");
}

TEST(DateAdditionsTest, ParsesDayMonthYear) {
    KTDateContext context = britishInUTC(at(2026, 3, 18));
    // The text has no time, so the result is the start of the day in the context's zone, hence
    // hour 0.
    EXPECT_EQ(KTDateAdditions::dateWithString("17/03/2026", context), at(2026, 3, 17, 0));
    // Parsing is strict: a lenient parser would roll 32/03 over to 1 April. Also refused are a
    // trailing character, another field order, and 29 February in 2026, which is not a leap year.
    for (const char* text :
         {"", "32/03/2026", "17/13/2026", "17/03/2026x", "2026-03-17", "29/02/2026"}) {
        EXPECT_FALSE(KTDateAdditions::dateWithString(text, context)) << text;
    }
}

// The time of day is kept: noon goes in and noon comes out. A negative count goes back, so 1 March
// 2026 minus one day is 28 February.
TEST(DateAdditionsTest, AppendingDaysCrossesMonthsAndYears) {
    KTDateContext context = britishInUTC(at(2026, 3, 18));
    EXPECT_EQ(KTDateAdditions::datewithAppendingDays(at(2026, 1, 31), 1, context), at(2026, 2, 1));
    EXPECT_EQ(KTDateAdditions::datewithAppendingDays(at(2026, 3, 1), -1, context), at(2026, 2, 28));
    EXPECT_EQ(KTDateAdditions::datewithAppendingDays(at(2025, 12, 25), 7, context), at(2026, 1, 1));
    EXPECT_EQ(KTDateAdditions::datewithAppendingDays(at(2026, 3, 1), 0, context), at(2026, 3, 1));
}

TEST(DateAdditionsTest, CurrentTimeInWholeSeconds) {
    std::int64_t millis = KTDateAdditions::currentTimeInMillis();
    // The unit is milliseconds but the fraction of a second is cut off, so the value is a multiple
    // of 1000.
    EXPECT_EQ(millis % 1000, 0);
    // A result given in seconds by mistake would be about a thousand times too small to pass.
    EXPECT_GT(millis, 1'700'000'000'000);
}

}  // namespace
