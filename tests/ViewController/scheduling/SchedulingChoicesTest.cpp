/*
 * Checks how a choice in the scheduling form becomes a recurrence rule, a label or a length in
 * milliseconds, how dates move between days and clock times, and how contacts are searched.
 * Several tests walk a table of inputs and expected results. Dates start from noonUtc() and are
 * read in a zone named by the test, so the results do not depend on the zone of the machine. The
 * days around 30 March 2025 in Paris cover a change of the clocks.
 */
#include "ViewController/Scheduling/ContactSearch.h"
#include "ViewController/Scheduling/NSDateAdditions.h"
#include "ViewController/Scheduling/SchedulingChoices.h"
#include "core/model/Contact.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>

namespace {

using Date = SchedulingChoices::Date;
using std::chrono::milliseconds;

// Sets the time zone alone; the rest of the context keeps its defaults.
KTDateContext zone(const char* name) {
    KTDateContext context;
    context.timeZone = name;
    return context;
}

// Milliseconds since 1970 as a date.
Date at(std::int64_t millis) {
    return Date(std::chrono::duration_cast<Date::duration>(milliseconds(millis)));
}

// Noon UTC of a day, which is that day in every zone the tests use.
Date noonUtc(std::int32_t year, std::int32_t month, std::int32_t day) {
    // Starts from 43,200,000 ms, noon on 1 January 1970, and has dayWithDay() replace the day,
    // month and year, which keeps the clock time.
    return NSDateAdditions::dayWithDay(at(12 * 3'600'000), day, month, year, zone("UTC"));
}

TEST(SchedulingChoicesTest, TheRuleFollowsTheChoiceAndTheStartsWeekAndWeekday) {
    // The expected week counts sevens from the 1st, not calendar rows: (day - 1) / 7 + 1 gives 5
    // for the 31st, 1 for the 1st, 2 for the 10th and 4 for the 28th. The bare 4 in the last row
    // expects an empty rule, as when nothing is chosen.
    const struct {
        std::int64_t choice;
        Date start;
        std::string rule;
    } cases[] = {
        {SchedulingChoices::kNoneChosen, noonUtc(2025, 1, 31), ""},
        {SchedulingChoices::kNonRecurring, noonUtc(2025, 1, 31), ""},
        {SchedulingChoices::kWeekly, noonUtc(2025, 1, 31), "FREQ=WEEKLY"},
        {SchedulingChoices::kEveryOtherWeek, noonUtc(2025, 1, 31), "FREQ=WEEKLY;INTERVAL=2"},
        // Friday the 31st, Sunday the 1st, Wednesday the 10th, Monday the 28th.
        {SchedulingChoices::kMonthly, noonUtc(2025, 1, 31), "FREQ=MONTHLY;BYDAY=5FR"},
        {SchedulingChoices::kMonthly, noonUtc(2025, 6, 1), "FREQ=MONTHLY;BYDAY=1SU"},
        {SchedulingChoices::kMonthly, noonUtc(2025, 9, 10), "FREQ=MONTHLY;BYDAY=2WE"},
        {SchedulingChoices::kMonthly, noonUtc(2025, 4, 28), "FREQ=MONTHLY;BYDAY=4MO"},
        {4, noonUtc(2025, 1, 31), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule);
        // London is at most an hour ahead of UTC, so noon UTC falls on the same date there and the
        // expected weekday holds.
        EXPECT_EQ(SchedulingChoices::recurrenceRule(c.choice, c.start, zone("Europe/London")),
                  c.rule);
    }
}

TEST(SchedulingChoicesTest, TheMonthlyChoiceNamesTheSameWeekAndWeekdayAsItsRule) {
    const struct {
        Date start;
        std::string label;
    } cases[] = {
        {noonUtc(2025, 1, 31), "5th Friday of the month"},
        {noonUtc(2025, 6, 1), "1st Sunday of the month"},
        {noonUtc(2025, 9, 10), "2nd Wednesday of the month"},
        {noonUtc(2025, 9, 17), "3rd Wednesday of the month"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SchedulingChoices::monthlyChoice(c.start, zone("UTC")), c.label);
        // The monthly label must also stand at index 3 of the list. at() throws on a shorter list,
        // so a missing entry fails the test instead of reading past the end.
        EXPECT_EQ(SchedulingChoices::recurrenceChoices(c.start, zone("UTC")).at(3), c.label);
    }
}

TEST(SchedulingChoicesTest, Ordinals) {
    // The last two digits decide before the last one does: 11, 12, 13, 111 and 112 take "th",
    // while 21, 22 and 103 follow their last digit. Zero and negative numbers come back without a
    // suffix.
    const struct {
        std::int32_t number;
        const char* text;
    } cases[] = {{-1, "-1"},   {0, "0"},       {1, "1st"},     {2, "2nd"},    {3, "3rd"},
                 {4, "4th"},   {11, "11th"},   {12, "12th"},   {13, "13th"},  {21, "21st"},
                 {22, "22nd"}, {103, "103rd"}, {111, "111th"}, {112, "112th"}};
    for (const auto& c : cases) {
        EXPECT_EQ(SchedulingChoices::ordinal(c.number), c.text) << c.number;
    }
}

TEST(SchedulingChoicesTest, DurationsInMilliseconds) {
    // The leading number counts minutes of 60,000 ms, so "15 mins" gives 900,000. Text without a
    // leading number gives 0.
    const struct {
        const char* choice;
        std::int64_t millis;
    } cases[] = {{"15 mins", 900'000}, {"60 mins", 3'600'000}, {"240 mins", 14'400'000},
                 {"mins", 0},          {"ten mins", 0},        {"", 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(SchedulingChoices::durationInMillis(c.choice), c.millis) << c.choice;
    }
    // Since unreadable text gives 0, this catches an offered duration whose wording cannot be
    // parsed.
    for (std::string_view choice : SchedulingChoices::kDurations) {
        EXPECT_GT(SchedulingChoices::durationInMillis(choice), 0) << choice;
    }
}

// In Paris the clocks go from 02:00 to 03:00 on 30 March 2025: a start at 10:00 that
// day is 08:00 UTC, one hour less than the day before.
TEST(SchedulingChoicesTest, AStartOnTheDaySummerTimeBeginsIsThatLocalTime) {
    const KTDateContext paris = zone("Europe/Paris");
    const Date morning = noonUtc(2025, 3, 30);
    const Date start = NSDateAdditions::dateWithHour(morning, 10, 0, 0, paris);
    // Adding ten hours to local midnight would give 09:00 UTC, which is 11:00 on the clock that
    // day, because the hour from 02:00 is skipped. The hour has to be set as local time.
    EXPECT_EQ(SchedulingChoices::millisSince1970(start), 1'743'321'600'000);
    const Date dayBefore = NSDateAdditions::dateWithHour(noonUtc(2025, 3, 29), 10, 0, 0, paris);
    EXPECT_EQ(SchedulingChoices::millisSince1970(dayBefore), 1'743'238'800'000);
    EXPECT_EQ(SchedulingChoices::format(start, SchedulingChoices::kDateLinePattern, paris),
              "Sunday, March 30, 2025 10:00 am");
}

TEST(SchedulingChoicesTest, ADayChangeKeepsTheClockTimeAndATimeChangeKeepsTheDay) {
    const KTDateContext paris = zone("Europe/Paris");
    const Date saturdayNine = NSDateAdditions::dateWithHour(noonUtc(2025, 3, 29), 9, 0, 0, paris);
    // Across the change to summer time: still 09:00 on the clock.
    const Date sundayNine = NSDateAdditions::dayWithDay(saturdayNine, 30, 3, 2025, paris);
    auto sunday = NSDateAdditions::componentsOf(sundayNine, paris);
    ASSERT_TRUE(sunday);
    EXPECT_EQ(sunday->day, 30);
    EXPECT_EQ(sunday->hour, 9);
    EXPECT_EQ(sunday->minute, 0);
    // Saturday 09:00 is 08:00 UTC and Sunday 09:00 is 07:00 UTC, so the two are 23 hours apart.
    // The sign is negative because the later date is subtracted.
    EXPECT_EQ(saturdayNine - sundayNine, -std::chrono::hours(23));

    const Date sundayQuarterPastFour = NSDateAdditions::dateWithHour(sundayNine, 16, 15, 0, paris);
    auto later = NSDateAdditions::componentsOf(sundayQuarterPastFour, paris);
    ASSERT_TRUE(later);
    EXPECT_EQ(later->year, 2025);
    EXPECT_EQ(later->month, 3);
    EXPECT_EQ(later->day, 30);
    EXPECT_EQ(later->hour, 16);
    EXPECT_EQ(later->minute, 15);
    EXPECT_EQ(later->second, 0);
}

TEST(SchedulingChoicesTest, NinetySixTimesOfDayAQuarterApart) {
    const auto times = SchedulingChoices::timesOfDay(noonUtc(2025, 6, 1), zone("UTC"));
    // Four quarters in each of 24 hours make 96, on a day without a clock change. Index i stands
    // for i * 15 minutes after midnight: 36 is 540 minutes, or 09:00, and 95 is 23:45.
    ASSERT_EQ(times.size(), 96U);
    // A set drops duplicates, so 96 labels mean that no two times read alike, morning and evening
    // included.
    std::set<std::string> labels;
    for (const auto& time : times) {
        labels.insert(
            SchedulingChoices::format(time, SchedulingChoices::kTimePattern, zone("UTC")));
    }
    EXPECT_EQ(labels.size(), 96U);
    EXPECT_EQ(times[36] - times[0], std::chrono::hours(9));
    EXPECT_EQ(SchedulingChoices::format(times[36], SchedulingChoices::kTimePattern, zone("UTC")),
              "09:00 am");
    EXPECT_EQ(SchedulingChoices::format(times[95], SchedulingChoices::kTimePattern, zone("UTC")),
              "11:45 pm");
}

TEST(SchedulingChoicesTest, TheZoneIsNamedAsTheSystemNamesIt) {
    EXPECT_EQ(NSDateAdditions::timeZoneName(zone("Europe/Paris")), "Europe/Paris");
}

std::shared_ptr<Contact> contact(const char* nickName, const char* login) {
    auto made = std::make_shared<Contact>();
    made->setNickName(nickName);
    made->setLogin(login);
    return made;
}

TEST(ContactSearchTest, NickNameOrLoginRegardlessOfCaseAndDiacritics) {
    const ContactSearch::Contacts contacts = {contact("José Álvarez", "jalvarez@example.org"),
                                              contact("Grace", "grace@example.org"),
                                              contact("Bob", "robert@example.org")};
    // "jose" occurs in no login, so that row passes only if the accent in the nick name is
    // ignored. "ALV" also occurs in the login once case is ignored.
    const struct {
        const char* typed;
        std::vector<std::string> found;
    } cases[] = {
        {"jose", {"José Álvarez"}},
        {"ALV", {"José Álvarez"}},
        {"robert", {"Bob"}},  // the login alone
        {"example", {"José Álvarez", "Grace", "Bob"}},
        {"zz", {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> found;
        for (const auto& match : ContactSearch::matches(contacts, c.typed)) {
            found.push_back(match->nickName());
        }
        // Comparing vectors checks the order too: matches come in the order of the contacts given.
        EXPECT_EQ(found, c.found) << c.typed;
    }
}

}  // namespace
