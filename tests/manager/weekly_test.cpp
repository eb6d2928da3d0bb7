// Weekly mode on the headless machine: the week around the entry date, the cells, the cursor,
// week stepping (fast with SHIFT), the events overlay and the ways out.
#include "weekly.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "manager_screen.h"
#include "shift_script.h"
#include "txt.h"

namespace manager_test {
namespace {

// Screen cells are counted from 1: a whole line is read as columns 1 to 80.
struct Place {
    int column, line;
};

// The label of each weekday's cell, Monday first.
constexpr Place kLabels[7] = {{6, 5}, {6, 10}, {6, 15}, {6, 20}, {42, 5}, {42, 10}, {42, 15}};

// Fixture for one scripted stay in weekly mode: load the files, feed key presses, then inspect the
// screens recorded along the way. Screen k is the one standing when press k is due, so 0 is the
// week as first drawn and k shows the effect of the k presses before it. Indexes start again at 0
// with each run.
class WeeklyTest : public ManagerScreenTest {
  protected:
    // All three files are rewritten on each call, so a test that names only a schedule keeps
    // nothing from an earlier load. They must be on disk before load_schedule_files reads them.
    void load(const std::string& schedule, const std::string& personal_events = "",
              const std::string& events = "") {
        write_file("ZKM_SCHE.DAT", schedule);
        write_file("ZKM_PEVT.DAT", personal_events);
        write_file("ZKM_EVET.DAT", events);
        load_schedule_files();
    }

    int run(const std::vector<uint16_t>& keys) {
        std::vector<Press> presses;
        for (const uint16_t key : keys) presses.push_back({key, 0});
        return run_presses(std::move(presses));
    }

    int run_presses(std::vector<Press> presses) {
        // The presses and the place to record screens have to be set up before the mode starts,
        // because it runs until a key ends it. Each script therefore finishes with a key that
        // leaves.
        feed_presses(std::move(presses), moments_);
        return run_weekly_mode();
    }

    // at() throws for a screen that was never recorded, so a script that ends early fails the test
    // instead of reading past the vector.
    const pc98::TextVram& seen(size_t k) const { return moments_.at(k).text; }
    std::string text(size_t k, int column, int line, int count) const {
        return cells_text(seen(k), column, line, count);
    }
    std::string header(size_t k) const { return text(k, 55, 2, 13); }

    // The weekdays (0 Monday ... 6 Sunday) whose label is highlighted over its ten columns.
    std::vector<int> highlighted(size_t k) const {
        // Returning a list rather than one day lets a comparison with {n} prove both that day n is
        // lit and that no other day is.
        std::vector<int> days;
        for (int d = 0; d < 7; ++d) {
            bool all = true;
            for (int c = 0; c < 10; ++c)
                all = all && reversed(seen(k), kLabels[d].column + c, kLabels[d].line);
            if (all) days.push_back(d);
            // The eleventh column must stay plain on every label, lit or not, which catches a
            // highlight that runs into the entry text.
            EXPECT_FALSE(reversed(seen(k), kLabels[d].column + 10, kLabels[d].line));
        }
        return days;
    }

    std::vector<Moment> moments_;
};

TEST_F(WeeklyTest, SundayShowsTheWeekEndingOnItWithTheCursorOnSunday) {
    // 6 March 1994 is a Sunday. Weeks start on Monday, so it closes the week of 28 February rather
    // than opening the next one.
    set_date(1994, 3, 6);
    load(schedule_line("1994/02/28", "first") + schedule_line("1994/03/06", "last"));
    EXPECT_EQ(run({kQ}), kModeLeave);

    EXPECT_EQ(header(0), " 2/28 -  3/ 6");
    EXPECT_EQ(colour_at(seen(0), 55, 2), kCyan);
    EXPECT_EQ(text(0, 6, 5, 9), " 2/28 MON");
    EXPECT_EQ(text(0, 17, 5, 6), " first");
    EXPECT_EQ(text(0, 42, 15, 9), " 3/ 6 SUN");
    EXPECT_EQ(text(0, 53, 15, 5), " last");
    EXPECT_EQ(highlighted(0), std::vector<int>{6});
    EXPECT_FALSE(mode_state().moved_date);
}

TEST_F(WeeklyTest, NewYearWeekTakesEachDaysEntriesFromItsOwnYearAndStepsBothWays) {
    set_date(1998, 1, 2);
    // The two "wrong year" entries share month and day with days on screen, 2 January and 31
    // December. They would show if one year were used for the whole week, which runs from 29
    // December 1997 to 4 January 1998.
    load(schedule_line("1997/01/02", "wrong year") + schedule_line("1997/12/22", "before") +
         schedule_line("1997/12/31", "old year") + schedule_line("1998/01/02", "new year") +
         schedule_line("1998/01/06", "after") + schedule_line("1998/12/31", "wrong year"));
    EXPECT_EQ(run({kRollDown, kRollUp, kRollUp, kQ}), kModeLeave);

    EXPECT_EQ(header(0), "12/29 -  1/ 4");
    EXPECT_EQ(text(0, 17, 15, 9), " old year");
    EXPECT_EQ(text(0, 53, 5, 9), " new year");
    EXPECT_EQ(highlighted(0), std::vector<int>{4});  // Friday, the system date

    EXPECT_EQ(header(1), "12/22 - 12/28");
    EXPECT_EQ(text(1, 17, 5, 7), " before");
    // Stepping to another week puts the cursor on Monday, whatever day it was on before.
    EXPECT_EQ(highlighted(1), std::vector<int>{0});

    EXPECT_EQ(text(2, 6, 5, 9), "12/29 MON");
    EXPECT_EQ(text(2, 53, 5, 9), " new year");
    EXPECT_EQ(text(2, 42, 15, 9), " 1/ 4 SUN");

    EXPECT_EQ(header(3), " 1/ 5 -  1/11");
    EXPECT_EQ(text(3, 17, 10, 6), " after");
}

TEST_F(WeeklyTest, CellsHoldFiveLinesPersonalEntriesFirstCutOnWholeCharacters) {
    // The "a" and 21 x's make 22 bytes, so the first kanji would take bytes 23 and 24.
    const std::string long_entry = "a" + std::string(21, 'x') + "漢字";
    std::string schedule;
    for (int n = 1; n <= 6; ++n)
        schedule += schedule_line("1994/02/28", "mon " + std::to_string(n));
    schedule += schedule_line("1994/03/01", pc98::utf8_to_sjis(long_entry)) +
                schedule_line("1994/03/01", "tue 2") + schedule_line("1994/03/01", "tue 3");
    load(schedule, schedule_line("M/28", "monthly 28") + schedule_line("MON", "weekly mon") +
                       schedule_line("M/01", "monthly a") + schedule_line("M/01", "monthly b") +
                       schedule_line("TUE", "weekly tue"));
    run({kQ});

    for (int n = 1; n <= 5; ++n)
        EXPECT_EQ(text(0, 17, 4 + n, 24), " mon " + std::to_string(n) + std::string(18, ' '));
    EXPECT_EQ(text(0, 6, 10, 9), " 3/ 1 TUE");  // no sixth line spills into Tuesday
    // 23 bytes: the kanji that would straddle byte 24 is left out.
    EXPECT_EQ(text(0, 17, 10, 25), " a" + std::string(21, 'x') + "  ");
    EXPECT_EQ(text(0, 17, 13, 10), " monthly a");
    EXPECT_EQ(colour_at(seen(0), 18, 13), kYellow);
    EXPECT_EQ(text(0, 17, 14, 10), " monthly b");
    EXPECT_EQ(colour_at(seen(0), 18, 12), kWhite);
    EXPECT_EQ(text(0, 6, 15, 9), " 3/ 2 WED");
}

TEST_F(WeeklyTest, LabelsTakeTheDayColoursAndMondayAfterASundayHoliday) {
    config().holiday2_color = kMagenta;
    config().saturday_color = kBlue;
    config().sunday_color = kGreen;
    set_date(1995, 1, 18);  // the week after Sunday 15 January, a holiday
    load("");
    run({kRollUp, kQ});

    EXPECT_EQ(colour_at(seen(0), 6, 5), kMagenta);
    EXPECT_EQ(colour_at(seen(0), 6, 10), kWhite);
    EXPECT_EQ(colour_at(seen(0), 42, 10), kBlue);
    EXPECT_EQ(colour_at(seen(0), 42, 15), kGreen);
    EXPECT_EQ(highlighted(0), std::vector<int>{2});
    EXPECT_EQ(colour_at(seen(0), 6, 15), kWhite);
    // The next Monday follows an ordinary Sunday.
    EXPECT_EQ(colour_at(seen(1), 6, 5), kWhite);
}

// 3 May 2009 was a Sunday: the original made the Monday after it the substitute, the law of
// 2009 the Wednesday, past Greenery Day and Children's Day.
TEST_F(WeeklyTest, LabelsFollowTheHolidayRulesChosen) {
    config().holiday_color = kGreen;
    config().holiday2_color = kMagenta;
    config().saturday_color = kBlue;
    config().sunday_color = kRed;
    struct Case {
        bool old_holidays;
        int colours[7];  // Monday 4 May to Sunday 10 May
    };
    // The two holiday colours differ, so the table tells a holiday proper (green) from a
    // substitute day (magenta), not just a holiday from a weekday.
    for (const Case& c : {Case{false, {kGreen, kGreen, kMagenta, kWhite, kWhite, kBlue, kRed}},
                          Case{true, {kMagenta, kGreen, kWhite, kWhite, kWhite, kBlue, kRed}}}) {
        config().old_holidays = c.old_holidays;
        set_date(2009, 5, 6);
        load("");
        run({kQ});
        for (int d = 0; d < 7; ++d)
            EXPECT_EQ(colour_at(seen(0), kLabels[d].column, kLabels[d].line), c.colours[d])
                << (c.old_holidays ? "old " : "") << 4 + d << " May";
    }
}

TEST_F(WeeklyTest, CursorMovesCyclicallyOverBothColumns) {
    set_date(1994, 2, 28);
    load("");
    struct Move {
        uint16_t key;
        int day;  // 0 Monday ... 6 Sunday
    };
    // Up and Down wrap round the seven days, and Space steps forward like Down. Left and Right
    // both swap columns on the same row, four days apart: Sunday 6 goes to Wednesday 2, and Left
    // from Monday 0 wraps to Friday 4. Thursday 3 has no cell opposite, so Right takes it to
    // Friday.
    const std::vector<Move> moves = {
        {kUp, 6},   {kDown, 0},  {kDown, 1},  {kDown, 2},  {kDown, 3},  {kDown, 4},
        {kUp, 3},   {kRight, 4}, {kLeft, 0},  {kRight, 4}, {kSpace, 5}, {kSpace, 6},
        {kLeft, 2}, {kRight, 6}, {kSpace, 0}, {kLeft, 4},  {kRight, 0},
    };
    std::vector<uint16_t> keys;
    for (const Move& m : moves) keys.push_back(m.key);
    keys.push_back(kQ);
    run(keys);

    EXPECT_EQ(highlighted(0), std::vector<int>{0});
    for (size_t k = 0; k < moves.size(); ++k)
        EXPECT_EQ(highlighted(k + 1), std::vector<int>{moves[k].day}) << "after move " << k;
    EXPECT_FALSE(mode_state().moved_date);  // Q clears it
}

TEST_F(WeeklyTest, ShiftStepsOnlyTheHeaderAndReleasingItDrawsTheWeek) {
    load(schedule_line("1994/03/01", "this week") + schedule_line("1994/04/05", "five on"));
    constexpr uint8_t kShift = pc98::kShiftShift;
    // A press with key 0 changes only the SHIFT state. Screen 6 follows five steps with SHIFT
    // still held, 28 February plus 35 days being 4 April; screen 7 follows the release.
    EXPECT_EQ(run_presses({{0, kShift},
                           {kRollUp, kShift},
                           {kRollUp, kShift},
                           {kRollUp, kShift},
                           {kRollUp, kShift},
                           {kRollUp, kShift},
                           {0, 0},
                           {kQ, 0}}),
              kModeLeave);

    EXPECT_EQ(header(6), " 4/ 4 -  4/10");
    for (int line = 5; line <= 25; ++line) EXPECT_EQ(text(6, 1, line, 80), text(0, 1, line, 80));
    EXPECT_EQ(highlighted(6), std::vector<int>{5});  // the cursor stays on Saturday 5 March

    EXPECT_EQ(text(7, 6, 10, 9), " 4/ 5 TUE");
    EXPECT_EQ(text(7, 17, 10, 8), " five on");
    EXPECT_EQ(highlighted(7), std::vector<int>{0});
}

TEST_F(WeeklyTest, EventsOverlayLeavesTheScreenExactlyAsBefore) {
    config().event_color = kGreen;
    std::string schedule;
    for (int n = 1; n <= 5; ++n)
        schedule += schedule_line("1994/03/03", "thu " + std::to_string(n));
    // Thursday's cell is filled to its fifth line, so the overlay has to blank four old entries
    // below its own and closing it has to bring all five back.
    load(schedule, "", schedule_line("03/03", "hinamatsuri") + schedule_line("03/06", "sunday"));
    run({kTab, kSpace, kQ});

    EXPECT_EQ(text(1, 17, 20, 12), " hinamatsuri");
    EXPECT_EQ(colour_at(seen(1), 18, 20), kGreen);
    EXPECT_EQ(text(1, 17, 21, 6), "      ");
    EXPECT_EQ(text(1, 53, 15, 7), " sunday");
    EXPECT_EQ(text(1, 6, 20, 9), " 3/ 3 THU");

    EXPECT_EQ(text(0, 17, 24, 6), " thu 5");
    EXPECT_EQ(seen(2).chars, seen(0).chars);
    EXPECT_EQ(seen(2).attrs, seen(0).attrs);
}

TEST_F(WeeklyTest, EscReturnsToTheSystemWeekFirstThenLeaves) {
    load("");
    EXPECT_EQ(run({kEsc}), kModeMenu);

    // Up from Monday wraps to Sunday without changing the week, so the header still reads 7 March.
    // The first Esc then goes back to the system date's week with the cursor on Monday, not on the
    // system date, and only the second leaves.
    EXPECT_EQ(run({kRollUp, kUp, kEsc, kEsc}), kModeMenu);
    EXPECT_EQ(header(2), " 3/ 7 -  3/13");
    EXPECT_EQ(header(3), " 2/28 -  3/ 6");
    EXPECT_EQ(highlighted(3), std::vector<int>{0});
    EXPECT_FALSE(mode_state().moved_date);
}

TEST_F(WeeklyTest, InputAddsAnEntryOnTheCursorDay) {
    load("");
    // Up moves from Saturday 5 March, the starting day, to Friday. Screen 4 is taken after Return
    // and before Q.
    run({kUp, kI, kA, kReturn, kQ});

    EXPECT_EQ(text(4, 53, 5, 2), " a");  // Friday 4 March
    EXPECT_EQ(highlighted(4), std::vector<int>{4});
    const FileImage& image = file_image(kImageSchedule);
    // ASSERT stops the test here if no line was stored, before the buffer is read.
    ASSERT_EQ(image.lines, 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(image.buffer), 12), "1994/03/04 a");
}

struct LeaveCase {
    uint16_t key;
    int code;
    int return_to;
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second testing::Test
// base beside the fixture's own.
class WeeklyLeaveTest : public WeeklyTest, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(WeeklyLeaveTest, TheCursorDayBecomesTheShownDate) {
    load("");
    // Roll Up lands on Monday 7 March and Down on Tuesday 8, a day that differs from the system
    // date, so the date checked below can only come from the cursor.
    EXPECT_EQ(run({kRollUp, kDown, GetParam().key}), GetParam().code);

    const Date& shown = date_state().shown;
    EXPECT_EQ(shown.year, 1994);
    EXPECT_EQ(shown.month, 3);
    EXPECT_EQ(shown.day, 8);
    // Dates count weekdays from Sunday as 0, so Tuesday is 2 here but 1 in the cursor's
    // Monday-first numbering.
    EXPECT_EQ(shown.weekday, 2);
    EXPECT_TRUE(mode_state().moved_date);
    EXPECT_EQ(mode_state().return_to, GetParam().return_to);
}

// Only the ways into the day view record weekly mode as the place to return to; the monthly and
// plan modes leave 0.
INSTANTIATE_TEST_SUITE_P(Keys, WeeklyLeaveTest,
                         ::testing::Values(LeaveCase{kT, kModeToday, kModeWeekly},
                                           LeaveCase{kReturn, kModeToday, kModeWeekly},
                                           LeaveCase{kM, kModeMonthly, 0},
                                           LeaveCase{kP, kModePlan, 0}));

}  // namespace
}  // namespace manager_test
