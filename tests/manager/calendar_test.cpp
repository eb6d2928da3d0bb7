/*
 * Checks the calendar functions with Google Test, from date arithmetic and lookup keys up to the
 * colour and effect of a day in the grid. Plain date functions are compared with tables or with
 * std::chrono, while holidays, day colours and date stepping also read the global config() and
 * date_state(). Tests of those reset the shared state first, then store the settings and dates,
 * and call the function last. The order of calls matters for the day colours too, because a Sunday
 * holiday changes the colour of the Monday coloured after it.
 */
#include "calendar.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "config.h"
#include "txt.h"

namespace {

// Distinct colours, so that every rule of the day colour shows in the result.
constexpr int kSundayColour = 1;
constexpr int kSaturdayColour = 3;
constexpr int kHolidayColour = 2;
constexpr int kSubstituteColour = 6;
constexpr int kPersonalColour = 4;

class CalendarTest : public ::testing::Test {
  protected:
    void SetUp() override {
        config_reset();
        date_state_reset();
        Config& c = config();
        c.sunday_color = kSundayColour;
        c.saturday_color = kSaturdayColour;
        c.holiday_color = kHolidayColour;
        c.holiday2_color = kSubstituteColour;
        c.perholi_color = kPersonalColour;
        // The day colours here are the original's, as its table gave them.
        c.old_holidays = true;
    }

    // day_colour_main() and day_colour_strip() take just a day and a weekday, so the year and
    // month must be stored here before they are called.
    static void set_calendar(int year, int month, int day) {
        date_state().calendar = Date{year, month, day, weekday_of(year, month, day)};
    }

    // Colours of a whole month as a grid pass gives them, day 1 first.
    static std::vector<int> month_pass(int year, int month) {
        set_calendar(year, month, 1);
        // Without this, a flag left by an earlier pass could colour a Monday of this month as a
        // substitute holiday.
        date_state().substitute = false;
        std::vector<int> colours;
        // Days go in ascending order because a Monday's colour depends on the Sunday before it.
        // The weekday wraps from 6 to 0: in January 1995 day 1 has w 0, day 7 has w 6 and day 8
        // has w 0 again.
        for (int d = 1, w = first_weekday(); d <= month_length(year, month); ++d, w = (w + 1) % 7)
            colours.push_back(day_colour_main(d, w).colour);
        return colours;
    }
};

struct LeapCase {
    int year;
    bool leap;
};

class LeapYearTest : public ::testing::TestWithParam<LeapCase> {};

// Three functions must agree: 1900 and 2100 divide by 100 but not by 400, so February has 28 days
// and the 29th is refused, while 2000 and 2400 divide by 400 and have it.
TEST_P(LeapYearTest, FebruaryFollowsTheCentury) {
    const LeapCase& c = GetParam();
    EXPECT_EQ(is_leap_year(c.year), c.leap);
    EXPECT_EQ(month_length(c.year, 2), c.leap ? 29 : 28);
    EXPECT_EQ(check_date(c.year, 2, 29).has_value(), c.leap);
}

INSTANTIATE_TEST_SUITE_P(Years, LeapYearTest,
                         ::testing::Values(LeapCase{1900, false}, LeapCase{2000, true},
                                           LeapCase{1996, true}, LeapCase{1994, false},
                                           LeapCase{2100, false}, LeapCase{2400, true}));

// Every date of the years the keys can hold, against the proleptic Gregorian calendar of the
// standard library.
TEST(WeekdayTest, MatchesTheGregorianCalendarInAllYears) {
    using namespace std::chrono;
    for (int y = kFirstYear; y <= kLastYear; ++y) {
        for (int m = 1; m <= 12; ++m) {
            const year_month_day_last last{year{y} / month(m) / std::chrono::last};
            // The month length is checked before it bounds the day loop, so a wrong length is
            // reported as such. ASSERT stops at the first mismatch instead of printing one for
            // each later date.
            ASSERT_EQ(month_length(y, m), static_cast<int>(unsigned(last.day()))) << y << "/" << m;
            for (int d = 1; d <= month_length(y, m); ++d) {
                // c_encoding() counts from 0 for Sunday to 6 for Saturday, so weekday_of() must
                // number the days the same way.
                const weekday expected{sys_days{year{y} / month(m) / day(d)}};
                ASSERT_EQ(weekday_of(y, m, d), static_cast<int>(expected.c_encoding()))
                    << y << "/" << m << "/" << d;
            }
        }
    }
}

TEST_F(CalendarTest, CheckDateGivesTheDateWithItsWeekday) {
    struct Case {
        int year, month, day, weekday;
    };
    for (const Case& c : {Case{1, 1, 1, 1}, Case{1994, 1, 1, 6}, Case{1994, 3, 5, 6},
                          Case{2000, 1, 1, 6}, Case{1900, 3, 1, 4}}) {
        const std::optional<Date> n = check_date(c.year, c.month, c.day);
        ASSERT_TRUE(n) << c.year;
        EXPECT_EQ(n->year, c.year);
        EXPECT_EQ(n->month, c.month);
        EXPECT_EQ(n->day, c.day);
        EXPECT_EQ(n->weekday, c.weekday) << c.year << "/" << c.month << "/" << c.day;
    }
}

TEST_F(CalendarTest, CheckDateRefusesImpossibleDatesAndTheShownOneKeepsTheLastGoodOne) {
    // The weekday stored here is 0, yet 6 is expected in the normalised date, so note_shown_date()
    // has to work it out from the date.
    date_state().shown = Date{1994, 3, 5, 0};
    ASSERT_TRUE(note_shown_date(date_state()));
    struct Case {
        int year, month, day;
    };
    // Each case breaks one bound: 29 February in a common year, a year outside 1 to 9999, a month
    // outside 1 to 12 or a day outside its month. A refused date must leave the normalised one
    // alone.
    for (const Case& c :
         {Case{1994, 2, 29}, Case{0, 1, 1}, Case{-5, 1, 1}, Case{1994, 0, 1}, Case{1994, 13, 1},
          Case{1994, 4, 31}, Case{1994, 3, 0}, Case{1994, 3, -3}, Case{10000, 1, 1}}) {
        EXPECT_FALSE(check_date(c.year, c.month, c.day))
            << c.year << "/" << c.month << "/" << c.day;
        date_state().shown = Date{c.year, c.month, c.day, 0};
        EXPECT_FALSE(note_shown_date(date_state()));
    }
    const Date& n = date_state().normalised;
    EXPECT_EQ(n.year, 1994);
    EXPECT_EQ(n.month, 3);
    EXPECT_EQ(n.day, 5);
    EXPECT_EQ(n.weekday, 6);
}

struct StepCase {
    Date before;
    // Chooses between two repairs: 1994/4/31 becomes 1994/5/1 after a day step, which carries, and
    // 1994/4/30 after a month step, which cuts the day down.
    bool month_step;
    Date after;
};

class NormaliseTest : public ::testing::TestWithParam<StepCase> {};

TEST_P(NormaliseTest, BringsTheShownDateBackIntoTheCalendar) {
    const StepCase& c = GetParam();
    date_state_reset();
    date_state().shown = c.before;
    date_state().month_step = c.month_step;
    normalise_shown_date();
    const Date& d = date_state().shown;
    EXPECT_EQ(d.year, c.after.year);
    EXPECT_EQ(d.month, c.after.month);
    EXPECT_EQ(d.day, c.after.day);
}

// A month step settles the month first and then fits the day: 1994/13/31 becomes January 1995 and
// keeps day 31. At the edge of the years the day is not kept: month 0 of year 1 with day 15 ends
// on 1/1/1.
INSTANTIATE_TEST_SUITE_P(
    Steps, NormaliseTest,
    ::testing::Values(
        // A day past the end or before the start carries by one month.
        StepCase{{1994, 12, 32}, false, {1995, 1, 1}}, StepCase{{1994, 4, 31}, false, {1994, 5, 1}},
        StepCase{{1994, 3, 0}, false, {1994, 2, 28}}, StepCase{{1996, 3, 0}, false, {1996, 2, 29}},
        StepCase{{1995, 1, 0}, false, {1994, 12, 31}}, StepCase{{1994, 3, 5}, false, {1994, 3, 5}},
        // A month step keeps the day inside the new month: 31 January + 1, 31 March - 1.
        StepCase{{1994, 2, 31}, true, {1994, 2, 28}}, StepCase{{1996, 2, 31}, true, {1996, 2, 29}},
        StepCase{{1994, 4, 31}, true, {1994, 4, 30}}, StepCase{{1994, 13, 31}, true, {1995, 1, 31}},
        StepCase{{1994, 0, 31}, true, {1993, 12, 31}},
        // No step leaves the years the keys can hold.
        StepCase{{1, 1, 0}, false, {1, 1, 1}}, StepCase{{9999, 12, 32}, false, {9999, 12, 31}},
        StepCase{{1, 0, 15}, true, {1, 1, 1}}, StepCase{{9999, 13, 1}, true, {9999, 12, 31}}));

struct TextCase {
    const char* expected;
    void (*write)(char* out, std::size_t size);
};

TEST(KeyFormatTest, WritesTheLookupKeysAndNumbers) {
    const TextCase cases[] = {
        {"1994/03/05", [](char* o, std::size_t n) { format_day_key(o, n, 1994, 3, 5); }},
        {"987/12/31", [](char* o, std::size_t n) { format_day_key(o, n, 987, 12, 31); }},
        {"1994/03", [](char* o, std::size_t n) { format_plan_key(o, n, 1994, 3); }},
        {"03/05", [](char* o, std::size_t n) { format_event_key(o, n, 3, 5); }},
        {"12/25", [](char* o, std::size_t n) { format_event_key(o, n, 12, 25); }},
        {"M/05", [](char* o, std::size_t n) { format_monthly_key(o, n, 5); }},
        {"M/10", [](char* o, std::size_t n) { format_monthly_key(o, n, 10); }},
        {"SUN", [](char* o, std::size_t n) { format_weekly_key(o, n, 0); }},
        {"SAT", [](char* o, std::size_t n) { format_weekly_key(o, n, 6); }},
        {"", [](char* o, std::size_t n) { format_weekly_key(o, n, 7); }},
        {"1994", [](char* o, std::size_t n) { format_number(o, n, 1994); }},
        {"03", [](char* o, std::size_t n) { format_two_digits(o, n, 3); }},
        {"10", [](char* o, std::size_t n) { format_two_digits(o, n, 10); }},
        {" 5", [](char* o, std::size_t n) { format_right_aligned(o, n, 5, 2); }},
        {"  12", [](char* o, std::size_t n) { format_right_aligned(o, n, 12, 4); }},
        {"1994", [](char* o, std::size_t n) { format_right_aligned(o, n, 1994, 4); }},
    };
    for (const TextCase& c : cases) {
        char out[kKeySize];
        // The filler makes a missing terminator visible: weekday 7 expects an empty string, which
        // needs a zero written into the first byte.
        std::memset(out, '#', sizeof out);
        c.write(out, sizeof out);
        EXPECT_STREQ(out, c.expected);
    }
}

TEST(KeyFormatTest, StaysInsideASmallBuffer) {
    char out[8];
    std::memset(out, '#', sizeof out);
    // The size passed is 5 although the array has 8 bytes: four characters and a zero at index 4
    // fit, and index 5 must keep its filler.
    format_day_key(out, 5, 1994, 3, 5);
    EXPECT_STREQ(out, "1994");
    EXPECT_EQ(out[5], '#');
}

struct HolidayCase {
    int year, month, day;
    int expected;
};

// The original's table, under OLD_HOLIDAYS:+.
class OldTableTest {
  protected:
    // The setup sits in the constructor of a class that does not derive from testing::Test, so the
    // suites below can inherit it beside TestWithParam without a second Test base. It runs before
    // the test body, as bases are built first.
    OldTableTest() {
        config_reset();
        config().old_holidays = true;
    }
};

class NationalHolidayTest : public OldTableTest, public ::testing::TestWithParam<HolidayCase> {};

TEST_P(NationalHolidayTest, FollowsTheTable) {
    const HolidayCase& c = GetParam();
    EXPECT_EQ(is_national_holiday(c.year, c.month, c.day), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Days, NationalHolidayTest,
    ::testing::Values(
        HolidayCase{1994, 1, 1, 1}, HolidayCase{1994, 1, 15, 1}, HolidayCase{1994, 2, 11, 1},
        HolidayCase{1994, 4, 29, 1}, HolidayCase{1994, 5, 3, 1}, HolidayCase{1994, 5, 4, 1},
        HolidayCase{1994, 5, 5, 1}, HolidayCase{1994, 9, 15, 1}, HolidayCase{1994, 10, 10, 1},
        HolidayCase{1994, 11, 3, 1}, HolidayCase{1994, 11, 23, 1}, HolidayCase{1994, 12, 23, 1},
        HolidayCase{1994, 1, 2, 0}, HolidayCase{1994, 5, 6, 0}, HolidayCase{1994, 8, 15, 0},
        HolidayCase{1994, 12, 25, 0},
        // 20 July only from 1996 on.
        HolidayCase{1995, 7, 20, 0}, HolidayCase{1996, 7, 20, 1}, HolidayCase{2005, 7, 20, 1},
        // Empty places and months outside the year are never holidays.
        HolidayCase{1994, 6, 0, 0}, HolidayCase{1994, 8, 0, 0}, HolidayCase{1994, 0, 1, 0},
        HolidayCase{1994, 13, 23, 0}));

struct EquinoxCase {
    int year, spring, autumn;
};

class EquinoxTest : public OldTableTest, public ::testing::TestWithParam<EquinoxCase> {};

// Scanning the days around the equinox also catches a shifted or second holiday: for 1994, of 19
// to 22 March just the 21st may give 1, and of 21 to 25 September just the 23rd.
TEST_P(EquinoxTest, OnlyTheYearsEquinoxDaysAreHolidays) {
    const EquinoxCase& c = GetParam();
    for (int d = 19; d <= 22; ++d)
        EXPECT_EQ(is_national_holiday(c.year, 3, d), d == c.spring ? 1 : 0) << c.year << "/3/" << d;
    for (int d = 21; d <= 25; ++d)
        EXPECT_EQ(is_national_holiday(c.year, 9, d), d == c.autumn ? 1 : 0) << c.year << "/9/" << d;
}

// From 1992 to 2001 the spring day follows a four-year pattern of 20, 20, 21, 21 and the autumn
// day stays on the 23rd. Other years move it: to the 24th in 1971 and the 22nd in 2012.
INSTANTIATE_TEST_SUITE_P(Years, EquinoxTest,
                         ::testing::Values(EquinoxCase{1992, 20, 23}, EquinoxCase{1993, 20, 23},
                                           EquinoxCase{1994, 21, 23}, EquinoxCase{1995, 21, 23},
                                           EquinoxCase{1996, 20, 23}, EquinoxCase{1997, 20, 23},
                                           EquinoxCase{1998, 21, 23}, EquinoxCase{1999, 21, 23},
                                           EquinoxCase{2000, 20, 23}, EquinoxCase{2001, 20, 23},
                                           EquinoxCase{2012, 20, 22}, EquinoxCase{1971, 21, 24},
                                           EquinoxCase{1945, 20, 22}, EquinoxCase{1979, 21, 22},
                                           EquinoxCase{1980, 20, 23}, EquinoxCase{2031, 21, 23}));

TEST_F(CalendarTest, MondayAfterASundayHolidayIsASubstituteHoliday) {
    date_state().today = Date{1994, 3, 5, 6};
    // January 1995 begins on a Sunday holiday; 15 January is a Sunday holiday too.
    const std::vector<int> colours = month_pass(1995, 1);
    // Index 0 is day 1, so index 1 is Monday 2 January. On the 1st the holiday colour wins over
    // the Sunday colour.
    EXPECT_EQ(colours[0], kHolidayColour);
    EXPECT_EQ(colours[1], kSubstituteColour);
    EXPECT_EQ(colours[8], kWhite);  // 9 January, the Monday after
    EXPECT_EQ(colours[14], kHolidayColour);
    EXPECT_EQ(colours[15], kSubstituteColour);
    EXPECT_EQ(colours[22], kWhite);
    EXPECT_EQ(colours[6], kSaturdayColour);
    EXPECT_EQ(colours[7], kSundayColour);
    // A Weekly label has no substitute rule.
    EXPECT_EQ(day_colour_label(1995, 1, 16, 1), kWhite);
    // The flag does not leak into the next month's pass: February 1995 starts on a Wednesday
    // and its first Monday, the 6th, is an ordinary day.
    EXPECT_EQ(month_pass(1995, 2)[5], kWhite);
}

TEST_F(CalendarTest, PersonalHolidaysShowInTodaysYearUnlessTheYearCheckIsOff) {
    // Rows count from 0 for January, so row 4 is May. The entry sits in the fourth place, so the
    // search has to go past the three before it.
    config().holidays[4][3] = 10;  // 10 May: a weekday in each year below
    date_state().today = Date{1994, 3, 5, 6};
    struct Case {
        int year;
        bool year_check_off;
        int expected;
    };
    // Today lies in 1994, so the entry shows there but not in 1995 until the year check is off.
    // The grid and the label must agree in each case.
    for (const Case& c : {Case{1994, false, kPersonalColour}, Case{1995, false, kWhite},
                          Case{1995, true, kPersonalColour}, Case{2010, true, kPersonalColour}}) {
        config().holiday_year_ck_off = c.year_check_off;
        const int weekday = weekday_of(c.year, 5, 10);
        set_calendar(c.year, 5, 1);
        EXPECT_EQ(day_colour_main(10, weekday).colour, c.expected) << c.year;
        EXPECT_EQ(day_colour_label(c.year, 5, 10, weekday), c.expected) << c.year;
    }
    EXPECT_EQ(is_personal_holiday(5, 10), 1);
    EXPECT_EQ(is_personal_holiday(5, 11), 0);
    // The empty entries of a row never match.
    EXPECT_EQ(is_personal_holiday(5, 0), 0);
    EXPECT_EQ(is_personal_holiday(13, 10), 0);
}

TEST_F(CalendarTest, PersonalHolidayOnANationalHolidayDependsOnTheVariant) {
    config().holidays[4][0] = 3;  // 3 May, Constitution Day
    date_state().today = Date{1994, 3, 5, 6};
    set_calendar(1994, 5, 1);
    const int weekday = weekday_of(1994, 5, 3);
    // Both grid variants let the personal colour win, while the label puts the national holiday
    // first.
    EXPECT_EQ(day_colour_main(3, weekday).colour, kPersonalColour);
    EXPECT_EQ(day_colour_strip(3, weekday).colour, kPersonalColour);
    EXPECT_EQ(day_colour_label(1994, 5, 3, weekday), kHolidayColour);
}

TEST_F(CalendarTest, TodayEffectMarksTheCalendarDay) {
    date_state().today = Date{1994, 3, 5, 6};
    struct Case {
        int year, month, day;  // the calendar date
        bool today_blink;
        int main_effect, strip_effect;  // for the calendar date's day
    };
    // The main grid marks day 5 just when the calendar shows today's month and year, but the strip
    // marks it in April 1994 and March 1995 too. today_blink changes the kind of mark, not the
    // day.
    for (const Case& c :
         {Case{1994, 3, 5, false, kReverse, kReverse}, Case{1994, 3, 5, true, kBlink, kBlink},
          Case{1994, 4, 5, false, kNoEffect, kReverse},
          Case{1995, 3, 5, false, kNoEffect, kReverse}}) {
        config().today_blink = c.today_blink;
        set_calendar(c.year, c.month, c.day);
        const int w = weekday_of(c.year, c.month, c.day);
        EXPECT_EQ(day_colour_main(c.day, w).effect, c.main_effect) << c.month;
        EXPECT_EQ(day_colour_strip(c.day, w).effect, c.strip_effect) << c.month;
        const int next = (w + 1) % 7;
        EXPECT_EQ(day_colour_main(c.day + 1, next).effect, kNoEffect);
        EXPECT_EQ(day_colour_strip(c.day + 1, next).effect, kNoEffect);
    }
}

// The clock gives the date, so no fixed value can be expected: the two copies are compared with
// each other, and the weekday with the one check_date() works out.
TEST_F(CalendarTest, SystemDateBecomesShownAndTodayWithAConsistentWeekday) {
    take_system_date();
    const Date& shown = date_state().shown;
    const Date& today = date_state().today;
    EXPECT_EQ(today.year, shown.year);
    EXPECT_EQ(today.month, shown.month);
    EXPECT_EQ(today.day, shown.day);
    const std::optional<Date> checked = check_date(shown.year, shown.month, shown.day);
    ASSERT_TRUE(checked);
    EXPECT_EQ(shown.weekday, checked->weekday);
}

}  // namespace
