// Monthly mode and the wide calendar on the headless machine: the day table and its cells,
// the cursor, month stepping (fast with SHIFT), the two-step ESC, the ways out.
#include "monthly.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gr.h"
#include "manager_screen.h"
#include "shift_script.h"
#include "txt.h"
#include "wide_calendar.h"

namespace manager_test {
namespace {

constexpr uint8_t kShift = pc98::kShiftShift;

class MonthlyTest : public ManagerScreenTest {
  protected:
    void load(const std::string& schedule, const std::string& events = "") {
        write_file("ZKM_SCHE.DAT", schedule);
        write_file("ZKM_PEVT.DAT", events);
        load_schedule_files();
    }

    int run(std::vector<Press> presses) {
        feed_presses(std::move(presses), moments_);
        return run_monthly_mode();
    }

    const pc98::TextVram& seen(size_t k) const { return moments_.at(k).text; }
    std::string text(size_t k, int column, int line, int count) const {
        return cells_text(seen(k), column, line, count);
    }
    // The month in the top bar, as "1994 -  3".
    std::string header(size_t k) const { return text(k, 56, 2, 9); }

    // Day d of a month is drawn ten columns a weekday and three lines a week.
    static int day_column(int year, int month, int day) {
        return 10 + 10 * ((weekday_of(year, month, 1) + day - 1) % 7);
    }
    static int day_line(int year, int month, int day) {
        return 6 + 3 * ((weekday_of(year, month, 1) + day - 1) / 7);
    }
    // The one day of the month whose number is in reverse video (the cursor, or the today
    // mark under it); 0 for none, -1 for more than one.
    int marked_day(size_t k, int year, int month) const {
        int found = 0;
        for (int d = 1; d <= month_length(year, month); ++d) {
            const int column = day_column(year, month, d), line = day_line(year, month, d);
            if (!reversed(seen(k), column, line) || !reversed(seen(k), column + 1, line)) continue;
            if (found != 0) return -1;
            found = d;
        }
        return found;
    }

    std::vector<Moment> moments_;
};

TEST_F(MonthlyTest, MonthFromSaturdayNeedsSixRowsAndCellsShowTwoEntries) {
    // 1 October 1994 is a Saturday.
    set_date(1994, 10, 5);
    load(schedule_line("1994/10/01", "first of three") + schedule_line("1994/10/01", "second") +
             schedule_line("1994/10/01", "third") + schedule_line("1994/10/03", "dentist") +
             schedule_line("1994/10/31", "last day"),
         schedule_line("M/01", "rent") + schedule_line("M/03", "gym") +
             schedule_line("M/04", "club") + schedule_line("TUE", "choir"));
    EXPECT_EQ(run({{kQ}}), kModeLeave);

    EXPECT_EQ(header(0), "1994 - 10");
    EXPECT_EQ(text(0, 9, 5, 4), "SUN ");
    EXPECT_EQ(colour_at(seen(0), 9, 5), config().sunday_color);
    EXPECT_EQ(text(0, 19, 5, 13), "MON       TUE");
    EXPECT_EQ(text(0, 69, 5, 3), "SAT");
    EXPECT_EQ(text(0, 70, 6, 2), " 1");
    EXPECT_EQ(text(0, 20, 21, 2), "31");
    // The table the sheets are laid out from.
    const MonthDay& last = month_table().days[30];
    EXPECT_FALSE(last.unused);
    EXPECT_EQ(last.column, 20);
    EXPECT_EQ(last.line, 21);
    EXPECT_EQ(last.weekday, 1);

    // Three entries: two shown, cut to ten bytes, and no room for the event.
    EXPECT_EQ(text(0, 66, 7, 10), " first of ");
    EXPECT_EQ(text(0, 66, 8, 10), " second   ");
    EXPECT_EQ(colour_at(seen(0), 67, 7), kWhite);
    // One entry and one event.
    EXPECT_EQ(text(0, 16, 10, 10), " dentist  ");
    EXPECT_EQ(text(0, 16, 11, 10), " gym      ");
    EXPECT_EQ(colour_at(seen(0), 17, 11), kYellow);
    // Events alone fill both lines, monthly before weekly.
    EXPECT_EQ(text(0, 26, 10, 10), " club     ");
    EXPECT_EQ(text(0, 26, 11, 10), " choir    ");
    EXPECT_EQ(text(0, 16, 22, 10), " last day ");
    // The top bar holds only the month once drawing is done.
    EXPECT_EQ(text(0, 54, 2, 17), "  1994 - 10      ");
    EXPECT_EQ(marked_day(0, 1994, 10), 5);
}

struct CursorCase {
    const char* name;
    int day;
    uint16_t key;
    int to_day;
};

class MonthlyCursor : public MonthlyTest, public ::testing::WithParamInterface<CursorCase> {};

TEST_P(MonthlyCursor, MovesAndWrapsInsideTheMonth) {
    const CursorCase& c = GetParam();
    set_date(1994, 3, c.day);  // March 1994: 31 days from a Tuesday
    load("");
    run({{c.key}, {kEsc}, {kEsc}});

    EXPECT_EQ(marked_day(0, 1994, 3), c.day);
    EXPECT_EQ(marked_day(1, 1994, 3), c.to_day);
    // A cursor move counts as a moved date: the first ESC only redraws.
    EXPECT_EQ(marked_day(2, 1994, 3), c.day);
}

INSTANTIATE_TEST_SUITE_P(Cases, MonthlyCursor,
                         ::testing::Values(CursorCase{"DownFrom25th", 25, kDown, 4},
                                           CursorCase{"DownFrom10th", 10, kDown, 17},
                                           CursorCase{"SpaceFrom30th", 30, kSpace, 2},
                                           CursorCase{"UpFrom3rd", 3, kUp, 31},
                                           CursorCase{"UpFrom10th", 10, kUp, 3},
                                           CursorCase{"LeftFrom1st", 1, kLeft, 31},
                                           CursorCase{"RightFrom31st", 31, kRight, 1},
                                           CursorCase{"RightFrom5th", 5, kRight, 6}),
                         [](const auto& c) { return std::string(c.param.name); });

TEST_F(MonthlyTest, RollUpFromDecemberAndBackToTheSystemMonth) {
    set_date(1994, 12, 10);
    load(schedule_line("1995/01/02", "new year"));
    EXPECT_EQ(run({{kRollUp}, {kRollDown}, {kEsc}, {kEsc}}), kModeMenu);

    EXPECT_EQ(header(1), "1995 -  1");
    EXPECT_EQ(marked_day(1, 1995, 1), 1);
    EXPECT_EQ(text(1, 16, 7, 10), " new year ");
    // Back in the system month the cursor is on the system date.
    EXPECT_EQ(header(2), "1994 - 12");
    EXPECT_EQ(marked_day(2, 1994, 12), 10);
    EXPECT_EQ(text(2, 16, 7, 10), "          ");
    // The moved-date flag is still set: the first ESC stays.
    EXPECT_EQ(header(3), "1994 - 12");
}

TEST_F(MonthlyTest, ShiftStepsTheHeaderOnlyThenDrawsOnRelease) {
    set_date(1994, 3, 31);
    load("");
    const int code = run({{0, kShift},
                          {kRollDown, kShift},
                          {kRollDown, kShift},
                          {kRollDown, kShift},
                          {kRollDown, kShift},
                          {0, 0},
                          {kEsc},
                          {kEsc}});
    EXPECT_EQ(code, kModeMenu);

    const int beeps = moments_[0].long_beeps;
    EXPECT_EQ(header(2), "1994 -  2");
    EXPECT_EQ(header(5), "1993 - 11");
    // Only the header changed: the days are March's still, without another drawing.
    EXPECT_TRUE(std::equal(seen(5).chars.begin() + 2 * pc98::kColumns, seen(5).chars.end(),
                           seen(0).chars.begin() + 2 * pc98::kColumns));
    EXPECT_EQ(moments_[5].long_beeps, beeps);
    // Released: November 1993 drawn, the cursor on day 1 and not on the 31st it lacks.
    EXPECT_EQ(header(6), "1993 - 11");
    EXPECT_EQ(moments_[6].long_beeps, beeps + 1);
    EXPECT_EQ(marked_day(6, 1993, 11), 1);
    // The first ESC draws the system month with the cursor on the system date.
    EXPECT_EQ(header(7), "1994 -  3");
    EXPECT_EQ(marked_day(7, 1994, 3), 31);
}

TEST_F(MonthlyTest, ShiftReleasedInTheSystemMonthEndsTheStep) {
    load("");
    // One ESC is enough to leave: the step back to the system month cleared both flags.
    EXPECT_EQ(run({{0, kShift}, {kRollUp, kShift}, {kRollDown, kShift}, {0, 0}, {kEsc}}),
              kModeMenu);
    EXPECT_EQ(header(2), "1994 -  4");
    EXPECT_EQ(header(3), "1994 -  3");
    EXPECT_EQ(marked_day(4, 1994, 3), 5);
}

TEST_F(MonthlyTest, EveryDrawingEndsWithTheLongBeepEvenWithBeepsOff) {
    config().beeps_on = false;
    load("");
    run({{kRollUp}, {kEsc}, {kQ}});

    EXPECT_EQ(moments_[0].long_beeps, 1);
    EXPECT_EQ(moments_[1].long_beeps, 2);
    EXPECT_EQ(moments_[2].long_beeps, 3);
    EXPECT_EQ(pc98::headless()->short_beeps(), 0);
}

TEST_F(MonthlyTest, InputAddsAnEntryForTheCursorDay) {
    load("");
    run({{kRight}, {kI}, {kA}, {kB}, {kReturn}, {kQ}});

    char line[128];
    ASSERT_EQ(file_image(kImageSchedule).lines, 1);
    image_read_line(kImageSchedule, 0, line);
    EXPECT_EQ(std::string(line).substr(0, 13), "1994/03/06 ab");
    EXPECT_EQ(text(5, day_column(1994, 3, 6) - 4, day_line(1994, 3, 6) + 1, 4), " ab ");
    // Redrawn in the system month: the cursor goes back to the system date.
    EXPECT_EQ(marked_day(5, 1994, 3), 5);
}

struct LeaveCase {
    const char* name;
    uint16_t key;
    int code;
    int return_to;
    bool moved;
};

class MonthlyLeave : public MonthlyTest, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(MonthlyLeave, HandsTheCursorDayOnOrForgetsIt) {
    const LeaveCase& c = GetParam();
    load("");
    EXPECT_EQ(run({{kRollUp}, {kRight}, {c.key}}), c.code);

    EXPECT_EQ(mode_state().return_to, c.return_to);
    EXPECT_EQ(mode_state().moved_date, c.moved);
    // The next view steps days normally: no month step is handed on.
    EXPECT_FALSE(date_state().month_step);
    const Date& shown = date_state().shown;
    if (c.moved) {
        EXPECT_EQ(shown.month * 100 + shown.day, 402);
        EXPECT_EQ(date_state().normalised.weekday, 6);
    } else {
        EXPECT_EQ(date_state().calendar.month, 3);
    }
    for (uint16_t word : pc98::machine().text.chars) ASSERT_EQ(word, pc98::kBlankCell);
}

INSTANTIATE_TEST_SUITE_P(Cases, MonthlyLeave,
                         ::testing::Values(LeaveCase{"Today", kT, kModeToday, kModeMonthly, true},
                                           LeaveCase{"Return", kReturn, kModeToday, kModeMonthly,
                                                     true},
                                           LeaveCase{"Weekly", kW, kModeWeekly, 0, true},
                                           LeaveCase{"Plan", kP, kModePlan, 0, true},
                                           LeaveCase{"Quit", kQ, kModeLeave, 0, false}),
                         [](const auto& c) { return std::string(c.param.name); });

TEST_F(MonthlyTest, WideCalendarShowsFourMonthsOnPageOneAndRestoresTheScreen) {
    set_date(1995, 1, 10);
    txt_print(3, 20, kGreen, "menu text", kNoEffect);
    gr_box(100, 100, 120, 120, 3);
    const pc98::Machine before = pc98::machine();
    feed_presses({{kSpace}}, moments_);
    show_wide_calendar();

    const pc98::Machine& after = pc98::machine();
    ASSERT_EQ(moments_.size(), 1u);
    EXPECT_EQ(moments_[0].shown_page, 1);
    EXPECT_EQ(text(0, 16, 5, 9), "1994 - 12");
    EXPECT_EQ(text(0, 52, 5, 9), "1995 -  1");
    EXPECT_EQ(text(0, 16, 15, 9), "1995 -  2");
    EXPECT_EQ(text(0, 52, 15, 9), "1995 -  3");
    // 1 January 1995 is a Sunday; the system date carries the today mark.
    EXPECT_EQ(text(0, 45, 8, 4), " 1  ");
    EXPECT_TRUE(reversed(seen(0), 45 + 8, 9) && reversed(seen(0), 45 + 9, 9));
    EXPECT_EQ(text(0, 9, 8, 28), std::string(16, ' ') + " 1   2   3  ");

    EXPECT_EQ(after.text.chars, before.text.chars);
    EXPECT_EQ(after.text.attrs, before.text.attrs);
    EXPECT_EQ(after.shown_page, 0);
    EXPECT_EQ(after.drawn_page, 0);
    EXPECT_EQ(after.pages[0].pixels, before.pages[0].pixels);
    EXPECT_TRUE(std::all_of(after.pages[1].pixels.begin(), after.pages[1].pixels.end(),
                            [](uint8_t p) { return p == 0; }));
    EXPECT_EQ(date_state().calendar.month, 1);
    EXPECT_EQ(date_state().calendar.year, 1995);
}

// The other views stop at 9999-12 and 0001-01: the four months stay within those years.
TEST_F(MonthlyTest, WideCalendarStaysWithinTheYearsTheViewsReach) {
    struct Case {
        int year, month;
        const char* first;
        const char* last;
    };
    for (const Case& c :
         {Case{9999, 12, "9999 -  9", "9999 - 12"}, Case{9999, 11, "9999 -  9", "9999 - 12"},
          Case{9999, 10, "9999 -  9", "9999 - 12"}, Case{1995, 12, "1995 - 11", "1996 -  2"}}) {
        moments_.clear();
        set_date(1995, 1, 10);
        date_state().calendar.year = c.year;
        date_state().calendar.month = c.month;
        feed_presses({{kSpace}}, moments_);
        show_wide_calendar();
        ASSERT_EQ(moments_.size(), 1u);
        EXPECT_EQ(text(0, 16, 5, 9), c.first) << c.year << "-" << c.month;
        EXPECT_EQ(text(0, 52, 15, 9), c.last) << c.year << "-" << c.month;
        EXPECT_EQ(date_state().calendar.month, c.month);
    }
}

}  // namespace
}  // namespace manager_test
