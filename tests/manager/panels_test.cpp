// The main-menu panels: the date line, the month grid, the day summary and the event panel.
#include "panels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "manager_screen.h"
#include "today.h"
#include "txt.h"

namespace manager_test {
namespace {

// Needs no key script: the panel functions draw and return, and the tests read the cells
// afterwards. The base fixture has fixed the clock on Saturday 5 March 1994.
class PanelsTest : public ManagerScreenTest {
  protected:
    // The files have to be on disk before they are loaded. An argument left out writes an empty
    // file, not a missing one. Selecting the day comes last and sets the keys for 5 March, weekday
    // 6, so entries under 1994/03/05, M/05, SAT and 03/05 belong to it.
    void load(const std::string& schedule, const std::string& events = "",
              const std::string& yearly = "") {
        write_file("ZKM_SCHE.DAT", schedule);
        write_file("ZKM_PEVT.DAT", events);
        write_file("ZKM_EVET.DAT", yearly);
        load_schedule_files();
        select_day({1994, 3, 5, 6}, 1);
    }
};

TEST_F(PanelsTest, TodayLineTakesTheSystemDate) {
    config().info_color = kGreen;
    // A wrong calendar date and some text in the grid area are planted first, to show that drawing
    // the line replaces the one and clears the other.
    date_state().calendar = Date{2001, 1, 1, 1};
    txt_print(4, 9, kWhite, "old grid", kNoEffect);
    draw_today_line();

    EXPECT_EQ(screen_text(5, 4, 23), "Today   1994- 3- 5  SAT");
    // "Today" and its blanks take eight cells from column 5, so column 13 is the first digit of
    // the year.
    EXPECT_EQ(colour_at(pc98::machine().text, 13, 4), kGreen);
    EXPECT_EQ(date_state().calendar.year, 1994);
    EXPECT_EQ(date_state().calendar.day, 5);
    EXPECT_EQ(screen_text(4, 9, 8), "        ");
}

TEST_F(PanelsTest, MonthGridPlacesDaysUnderTheirWeekdays) {
    Config& c = config();
    c.sunday_color = kRed;
    c.saturday_color = kBlue;
    draw_week_header(4, 6);
    draw_month_grid(4, 7);
    const pc98::TextVram& t = pc98::machine().text;

    EXPECT_EQ(screen_text(4, 6, 27), "SUN MON TUE WED THU FRI SAT");
    EXPECT_EQ(colour_at(t, 4, 6), kRed);
    EXPECT_EQ(colour_at(t, 8, 6), kWhite);
    EXPECT_EQ(colour_at(t, 28, 6), kBlue);
    // March 1994 starts on a Tuesday; the 5th, a Saturday, is today.
    EXPECT_EQ(screen_text(4, 7, 28), "         1   2   3   4   5  ");
    EXPECT_EQ(screen_text(4, 8, 2), " 6");
    EXPECT_EQ(colour_at(t, 4, 8), kRed);
    EXPECT_TRUE(reversed(t, 28, 7));
    EXPECT_FALSE(reversed(t, 24, 7));
    EXPECT_EQ(colour_at(t, 8, 10), kRed);  // Monday 21 March, the spring equinox day
    EXPECT_EQ(screen_text(20, 11, 2), "31");
}

// The days of 2026 the grids colour as holidays, as MMDD: by the law of the year 17 holidays
// and the substitute 6 May, under OLD_HOLIDAYS:+ the original's 15, five of them none.
TEST_F(PanelsTest, MonthGridsOf2026ColourTheHolidaysOfTheRulesChosen) {
    // Four different colours, so that a cell's colour tells which rule won. 3 May 2026 is a Sunday
    // and is expected among the holidays, so the holiday colour has to win over the Sunday colour.
    Config& c = config();
    c.holiday_color = kGreen;
    c.holiday2_color = kMagenta;
    c.sunday_color = kRed;
    c.saturday_color = kBlue;
    struct Case {
        bool old_holidays;
        std::vector<int> holidays, substitutes;
    };
    const Case cases[] = {
        {false,
         {101, 112, 211, 223, 320, 429, 503, 504, 505, 720, 811, 921, 922, 923, 1012, 1103, 1123},
         {506}},
        {true, {101, 115, 211, 321, 429, 503, 504, 505, 720, 915, 923, 1010, 1103, 1123, 1223}, {}},
    };
    const pc98::TextVram& t = pc98::machine().text;
    for (const Case& k : cases) {
        c.old_holidays = k.old_holidays;
        std::vector<int> holidays, substitutes;
        for (int m = 1; m <= 12; ++m) {
            // The grid draws the month held in the calendar date, so setting that date is enough
            // to step through the year.
            date_state().calendar = Date{2026, m, 1, weekday_of(2026, m, 1)};
            // Clears the screen so that no cell can still carry a colour from the month before.
            txt_clear(1, 1, 80, 25);
            draw_month_grid(4, 7);
            for (int d = 1; d <= month_length(2026, m); ++d) {
                const int offset = weekday_of(2026, m, 1) + d - 1;
                const int colour = colour_at(t, 4 + 4 * (offset % 7), 7 + offset / 7);
                // Months and days are visited in rising order, so the lists come out sorted and
                // compare directly with the expected ones.
                if (colour == kGreen) holidays.push_back(m * 100 + d);
                if (colour == kMagenta) substitutes.push_back(m * 100 + d);
            }
        }
        EXPECT_EQ(holidays, k.holidays) << k.old_holidays;
        EXPECT_EQ(substitutes, k.substitutes) << k.old_holidays;
    }
}

// The summary has seven lines, 17 to 23. Personal entries take theirs first and events get the
// rest: 3 entries and 5 events show 3 + 4, and the fifth event is dropped.
struct SummaryCase {
    const char* name;
    int personal;
    int events;
    int event_lines;  // personal events that fit below the personal entries
};

class DaySummary : public PanelsTest, public ::testing::WithParamInterface<SummaryCase> {};

TEST_P(DaySummary, PersonalEventsFillTheLinesLeftFree) {
    const SummaryCase& c = GetParam();
    std::string schedule, events;
    for (int n = 0; n < c.personal; ++n)
        schedule += schedule_line("1994/03/05", "p" + std::to_string(n));
    // The key M/05 matches the 5th of a month, so these events fall on the selected day.
    for (int n = 0; n < c.events; ++n) events += schedule_line("M/05", "e" + std::to_string(n));
    load(schedule, events);
    draw_day_summary();

    // With nine entries the first seven are expected, in file order, and the other two must not
    // run on below.
    const int shown = c.personal < 7 ? c.personal : 7;
    for (int n = 0; n < shown; ++n) EXPECT_EQ(screen_text(7, 17 + n, 3), " p" + std::to_string(n));
    for (int n = 0; n < c.event_lines; ++n)
        EXPECT_EQ(screen_text(7, 17 + shown + n, 3), " e" + std::to_string(n));
    // When lines are left over, the first of them must be blank.
    if (shown + c.event_lines < 7) {
        EXPECT_EQ(screen_text(7, 17 + shown + c.event_lines, 3), "   ");
    }
    EXPECT_EQ(screen_text(7, 24, 3), "   ");
    EXPECT_EQ(screen_text(49, 15, 15), "Event Schedule ");
}

INSTANTIATE_TEST_SUITE_P(Cases, DaySummary,
                         ::testing::Values(SummaryCase{"Empty", 0, 0, 0},
                                           SummaryCase{"EventsBelowEntries", 3, 5, 4},
                                           SummaryCase{"SevenEntriesLeaveNoRoom", 7, 2, 0},
                                           SummaryCase{"MoreThanFitEither", 9, 3, 0}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(PanelsTest, SummaryCutsTextsToThirtyTwoBytes) {
    load(schedule_line("1994/03/05", std::string(40, 'x')));
    draw_day_summary();
    // The limit of 32 includes the leading blank: one blank and 31 of the 40 letters fill columns
    // 7 to 38, and the next two cells stay empty.
    EXPECT_EQ(screen_text(7, 17, 34), " " + std::string(31, 'x') + "  ");
}

// A tab is dropped without a blank in its place, so "a\tb" reads "ab". The semicolon and what
// follows it are not shown, for entries and events alike.
TEST_F(PanelsTest, SummaryShowsEntriesUpToTheirSemicolonWithoutTabs) {
    load(schedule_line("1994/03/05", "a\tb; room 5"), schedule_line("M/05", "rent;\tpaid"));
    draw_day_summary();
    EXPECT_EQ(screen_text(7, 17, 12), " ab         ");
    EXPECT_EQ(screen_text(7, 18, 12), " rent       ");
}

TEST_F(PanelsTest, EventPanelShowsSevenYearlyEventsInFileOrder) {
    config().event_color = kMagenta;
    std::string yearly;
    for (int n = 9; n >= 1; --n) yearly += "03/05 event " + std::to_string(n) + "\r\n";
    yearly += "03/06 other day\r\n03/05 " + std::string(40, 'y') + ";comment\r\n";
    load("", "", yearly);
    draw_event_panel();

    EXPECT_EQ(screen_text(49, 15, 15), "Event Schedule ");
    EXPECT_EQ(colour_at(pc98::machine().text, 49, 15), kCyan);
    EXPECT_EQ(screen_text(44, 17, 9), " event 9 ");
    EXPECT_EQ(colour_at(pc98::machine().text, 45, 17), kMagenta);
    EXPECT_EQ(screen_text(44, 23, 9), " event 3 ");
    EXPECT_EQ(screen_text(44, 24, 9), "         ");
}

TEST_F(PanelsTest, EventPanelCutsAtASemicolonAndAtThirtyTwoBytes) {
    // The long event must not spill into the next one, and the short one must end before its
    // semicolon.
    load("", "", "03/05 " + std::string(40, 'y') + "\r\n03/05 short;comment\r\n");
    draw_event_panel();
    EXPECT_EQ(screen_text(44, 17, 34), " " + std::string(31, 'y') + "  ");
    EXPECT_EQ(screen_text(44, 18, 10), " short    ");
}

// The schedule is searched by full date, personal events by day of the month and by weekday,
// yearly events by month and day. The second argument decides the heading: 0 draws it, 1 leaves it
// out.
TEST_F(PanelsTest, SelectDayBuildsTheFourKeysAndTheHeader) {
    select_day({1996, 2, 29, 4}, 0);

    EXPECT_STREQ(file_image(kImageSchedule).key[0], "1996/02/29");
    EXPECT_STREQ(file_image(kImagePersonalEvent).key[0], "M/29");
    EXPECT_STREQ(file_image(kImagePersonalEvent).key[1], "THU");
    EXPECT_STREQ(file_image(kImageEvent).key[0], "02/29");
    EXPECT_EQ(screen_text(9, 15, 22), "Schedule     2/29  THU");
    // The heading starts at column 9 and THU is 19 cells on, so this is the colour of the weekday.
    EXPECT_EQ(colour_at(pc98::machine().text, 28, 15), kCyan);

    // Removes the first heading, so that the blank cells checked below prove the second call drew
    // none.
    txt_clear(1, 15, 80, 15);
    select_day({1996, 3, 1, 5}, 1);
    EXPECT_STREQ(file_image(kImageSchedule).key[0], "1996/03/01");
    EXPECT_EQ(screen_text(9, 15, 8), "        ");
}

}  // namespace
}  // namespace manager_test
