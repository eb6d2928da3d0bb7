// Today mode on the headless machine: the lists, the cursor bar, paging, date stepping, the
// clipboard mark, the help window and the ways out.
#include "today.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "main_menu.h"
#include "manager_screen.h"
#include "monthly.h"
#include "plan.h"
#include "txt.h"
#include "weekly.h"

namespace manager_test {
namespace {

// Both ends count, so the bar is 74 - 7 + 1 = 68 cells wide, the same 68 that the long-text test
// reads from a line.
constexpr int kBarFirst = 7, kBarLast = 74;

// Two digits give the entries numbered 1 to 99 the same eight characters, so nine cells hold the
// leading blank and the whole name.
std::string entry_name(int n) {
    char name[16];
    std::snprintf(name, sizeof name, "entry %02d", n);
    return name;
}

// The text on the top bar: month, "/", day and weekday as the view prints them.
std::string date_bar(int year, int month, int day) {
    char text[16];
    // The numbers and separators take 2 + 1 + 1 + 2 + 1 = 7 cells. For 5 March that is " 3/  5 "
    // and the weekday name has to fill the other three of the ten cells the tests compare.
    std::snprintf(text, sizeof text, "%2d/ %2d %s", month, day,
                  weekday_name(weekday_of(year, month, day)));
    return text;
}

// True when all 68 cells are reversed and cells 6 and 75 beside them are not. A false result may
// just mean a bar of the wrong width, so tests that want no bar at all look at cell 7 with
// reversed() instead.
bool bar_on(const pc98::TextVram& text, int line) {
    for (int c = kBarFirst; c <= kBarLast; ++c)
        if (!reversed(text, c, line)) return false;
    return !reversed(text, kBarFirst - 1, line) && !reversed(text, kBarLast + 1, line);
}

// A test loads its data, sets any mode state it needs, then calls run(). The screens are recorded
// one per key read: seen(k) is what stood on the screen when key k was read, before that key had
// any effect, so the result of key k is in seen(k + 1).
class TodayTest : public ManagerScreenTest {
  protected:
    // Both files are written each time, so leaving out the events gives an empty event file. This
    // has to come before run(), which works on what is loaded here.
    void load(const std::string& schedule, const std::string& events = "") {
        write_file("ZKM_SCHE.DAT", schedule);
        write_file("ZKM_PEVT.DAT", events);
        load_schedule_files();
    }

    // count entries "entry 01" ... under the key.
    static std::string entries(const std::string& key, int count) {
        std::string file;
        for (int n = 1; n <= count; ++n) file += schedule_line(key, entry_name(n));
        return file;
    }

    // Returns the mode that Today asks for next. The list must end with a key that leaves the
    // mode, and the screen that key was read on is the last one recorded.
    int run(std::vector<uint16_t> keys) {
        feed(std::move(keys));
        return run_today_mode();
    }

    // at() throws when the mode read fewer keys than the test expects, so a wrong index fails the
    // test and does not read past the end.
    const pc98::TextVram& seen(size_t k) const { return seen_.at(k).text; }
    // The count is in cells, not characters: a kanji or other full-width character takes two, so
    // "・30・" needs 6.
    std::string text(size_t k, int column, int line, int count) const {
        return cells_text(seen(k), column, line, count);
    }
};

TEST_F(TodayTest, EmptyDayShowsTheDateTheStripAndTheBarOnLineZero) {
    load("");
    EXPECT_EQ(run({kQ}), kModeLeave);

    // Ten cells starting at column 59, on the top bar.
    EXPECT_EQ(text(0, 59, 2, 10), date_bar(1994, 3, 5));
    EXPECT_EQ(colour_at(seen(0), 59, 2), kCyan);
    EXPECT_TRUE(bar_on(seen(0), 5));
    // The strip numbers days 1, 5, 10 ... 30 and today, dots the others; the day of the
    // view carries the today effect.
    EXPECT_EQ(text(0, 10, 4, 10), " 1・・・ 5");
    EXPECT_TRUE(reversed(seen(0), 18, 4));
    EXPECT_FALSE(reversed(seen(0), 10, 4));
    // Columns 66, 68 and 70 are days 29, 30 and 31. Column 72 would be day 32 and has to stay
    // blank.
    EXPECT_EQ(text(0, 66, 4, 6), "・30・");
    EXPECT_EQ(text(0, 72, 4, 2), "  ");
}

TEST_F(TodayTest, ThirteenEntriesPageWithPeriodAndComma) {
    load(entries("1994/03/05", 13));
    // Screen 0 is the first page. Screens 1 and 2 follow the two periods, 3 the down key, 4 the
    // comma, 5 TAB and 6 the comma on the event side.
    run({kPeriod, kPeriod, kDown, kComma, kTab, kComma, kQ});

    EXPECT_EQ(text(0, 7, 16, 9), " entry 12");
    EXPECT_EQ(text(0, 7, 17, 9), "         ");
    // Second page: one line.
    EXPECT_EQ(text(1, 7, 5, 9), " entry 13");
    EXPECT_EQ(text(1, 7, 6, 9), "         ");
    EXPECT_TRUE(bar_on(seen(1), 5));
    EXPECT_EQ(seen(2).chars, seen(1).chars);  // no third page
    EXPECT_TRUE(bar_on(seen(3), 5));          // down wraps on a one-line page
    // Back on the first page.
    EXPECT_EQ(text(4, 7, 5, 9), " entry 01");
    EXPECT_EQ(text(4, 7, 16, 9), " entry 12");
    EXPECT_TRUE(bar_on(seen(4), 5));
    // The event side does not page.
    EXPECT_EQ(seen(6).chars, seen(5).chars);
}

// Three pages of 12 make 36. The third period finds no further page, and the loaded count shows
// that entry 37 is not even in the list.
TEST_F(TodayTest, ThirtySeventhEntryIsNotShown) {
    load(entries("1994/03/05", 37));
    run({kPeriod, kPeriod, kPeriod, kQ});

    EXPECT_EQ(text(2, 7, 5, 9), " entry 25");
    EXPECT_EQ(text(2, 7, 16, 9), " entry 36");
    EXPECT_EQ(seen(3).chars, seen(2).chars);
    EXPECT_EQ(listed().personal_loaded, 36);
}

TEST_F(TodayTest, SixPersonalEventsAtMostMonthlyFirst) {
    std::string events;
    for (int n = 1; n <= 4; ++n) events += schedule_line("M/05", "monthly " + std::to_string(n));
    for (int n = 1; n <= 4; ++n) events += schedule_line("SAT", "weekly " + std::to_string(n));
    events += schedule_line("M/06", "other day");
    load("", events);
    run({kTab, kUp, kDown, kQ});

    EXPECT_EQ(text(0, 7, 18, 10), " monthly 1");
    EXPECT_EQ(text(0, 7, 21, 10), " monthly 4");
    EXPECT_EQ(text(0, 7, 22, 10), " weekly 1 ");
    EXPECT_EQ(text(0, 7, 23, 10), " weekly 2 ");
    EXPECT_EQ(text(0, 7, 24, 10), "          ");
    EXPECT_EQ(colour_at(seen(0), 8, 18), kYellow);
    // The event side's cursor runs over the six lines and wraps both ways.
    EXPECT_TRUE(bar_on(seen(1), 18));
    // The bar has left the personal side; there is one bar for the two lists.
    EXPECT_FALSE(reversed(seen(1), 7, 5));
    // Up from the first line, 18, lands on the last, 23, and down from there returns to 18.
    EXPECT_TRUE(bar_on(seen(2), 23));
    EXPECT_TRUE(bar_on(seen(3), 18));
    // Indexes 0 to 3 are the monthly events, so index 4 is the first weekly one.
    EXPECT_EQ(listed().events[4].kind, 1);
}

// A start date, one key and the date it must lead to. The name becomes the suffix of the test's
// name.
struct StepCase {
    const char* name;
    int year, month, day;
    uint16_t key;
    int to_year, to_month, to_day;
};

class TodayStep : public TodayTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(TodayStep, ShowsTheDayAndItsEntries) {
    const StepCase& c = GetParam();
    set_date(c.year, c.month, c.day);
    char key[kKeySize];
    format_day_key(key, sizeof key, c.to_year, c.to_month, c.to_day);
    load(schedule_line(key, "target"));
    run({c.key, kQ});

    EXPECT_EQ(text(1, 59, 2, 10), date_bar(c.to_year, c.to_month, c.to_day));
    EXPECT_EQ(text(1, 7, 5, 7), " target");
    // The today effect moves with the shown day: for the 29th it is at column 8 + 2 * 29 = 66.
    EXPECT_TRUE(reversed(seen(1), 8 + 2 * c.to_day, 4));
    EXPECT_TRUE(mode_state().moved_date);
    EXPECT_FALSE(date_state().month_step);
}

// LEFT and RIGHT step a day and carry over month and year. ROLL UP and ROLL DOWN step a month and
// fall back to the month's last day when the day does not exist there: 31 January gives 28
// February in 1995 and 29 in leap year 1996.
INSTANTIATE_TEST_SUITE_P(
    Cases, TodayStep,
    ::testing::Values(StepCase{"RightOnNewYearsEve", 1994, 12, 31, kRight, 1995, 1, 1},
                      StepCase{"LeftOnNewYearsDay", 1995, 1, 1, kLeft, 1994, 12, 31},
                      StepCase{"LeftIntoLeapFebruary", 1996, 3, 1, kLeft, 1996, 2, 29},
                      StepCase{"RollUpOn31January", 1995, 1, 31, kRollUp, 1995, 2, 28},
                      StepCase{"RollUpOn31JanuaryLeap", 1996, 1, 31, kRollUp, 1996, 2, 29},
                      StepCase{"RollDownOn31March", 1996, 3, 31, kRollDown, 1996, 2, 29}),
    [](const auto& p) { return std::string(p.param.name); });

// Text may fill 67 of the bar's 68 cells. The first entry has used 66 (blank, digit, 64 letters),
// so a two-cell kanji would end at 68 and is dropped whole, along with what follows it. The second
// has used 65, so its kanji ends exactly at 67 and stays.
TEST_F(TodayTest, LongTextIsCutWithoutSplittingAKanji) {
    // The data files hold Shift-JIS, where this kanji is two bytes, while the expected screen text
    // below is UTF-8.
    const std::string kanji = pc98::utf8_to_sjis("漢");
    load(schedule_line("1994/03/05", "1" + std::string(64, 'a') + kanji + "zz") +
         schedule_line("1994/03/05", "2" + std::string(63, 'a') + kanji));
    run({kQ});

    EXPECT_EQ(text(0, 7, 5, 68), " 1" + std::string(64, 'a') + "  ");
    EXPECT_EQ(text(0, 7, 6, 68), " 2" + std::string(63, 'a') + "漢 ");
    EXPECT_TRUE(bar_on(seen(0), 5));
}

// An entry shows up to its ";" and without its tabs, as in every view; the list keeps the whole
// stored text for the editor.
TEST_F(TodayTest, EntriesShowUpToTheirSemicolonWithoutTabs) {
    // The event's key is SAT because the day shown, 5 March 1994, is a Saturday.
    load(schedule_line("1994/03/05", "a\tb; room 5"), schedule_line("SAT", "gym\t;9:00"));
    run({kQ});
    EXPECT_EQ(text(0, 7, 5, 12), " ab         ");
    EXPECT_EQ(text(0, 7, 18, 12), " gym        ");
    EXPECT_EQ(std::string(listed().personal[0].text).substr(0, 12), " a\tb; room 5");
    EXPECT_EQ(std::string(listed().events[0].text).substr(0, 10), " gym\t;9:00");
}

// RIGHT marks the date as moved, so the first ESC goes back to today and clears that mark; the
// second finds it clear and leaves for the menu.
TEST_F(TodayTest, EscapeComesBackToTodayBeforeLeaving) {
    load(schedule_line("1994/03/05", "today") + schedule_line("1994/03/06", "tomorrow"));
    EXPECT_EQ(run({kRight, kEsc, kEsc}), kModeMenu);

    EXPECT_EQ(text(1, 7, 5, 9), " tomorrow");
    EXPECT_EQ(text(2, 59, 2, 10), date_bar(1994, 3, 5));
    EXPECT_EQ(text(2, 7, 5, 9), " today   ");
    EXPECT_TRUE(bar_on(seen(2), 5));
    EXPECT_FALSE(mode_state().moved_date);
}

TEST_F(TodayTest, EscapeFromAChosenDayReturnsToTheViewItCameFrom) {
    load("");
    // Sets the state up as if the weekly view had opened Today on a chosen day. It is done after
    // load() and before run(), which reads it. The last field of Date is the weekday with Sunday
    // as 0, so Wednesday is 3.
    mode_state().return_to = kModeWeekly;
    mode_state().moved_date = true;
    date_state().shown = Date{1994, 3, 9, 3};
    EXPECT_EQ(run({kEsc, kEsc}), kModeWeekly);

    EXPECT_EQ(text(0, 59, 2, 10), date_bar(1994, 3, 9));
    EXPECT_EQ(text(1, 59, 2, 10), date_bar(1994, 3, 5));
}

// The star at column 3 stands for a full clipboard. Stepping to another day keeps it, so that an
// entry can be carried there; TAB empties the clipboard as well as moving the bar.
TEST_F(TodayTest, ClipboardMarkStaysWhileSteppingAndGoesWithTab) {
    load("");
    mode_state().clipboard_full = true;
    std::strcpy(mode_state().clipboard, "copied");
    run({kRight, kTab, kQ});

    EXPECT_EQ(text(0, 3, 2, 2), "★");
    EXPECT_EQ(colour_at(seen(0), 3, 2), kYellow);
    EXPECT_EQ(text(1, 3, 2, 2), "★");
    EXPECT_EQ(text(2, 3, 2, 2), "  ");
    EXPECT_FALSE(mode_state().clipboard_full);
    EXPECT_TRUE(bar_on(seen(2), 18));  // TAB moved the bar to the event side
    EXPECT_FALSE(reversed(seen(2), 7, 5));
}

struct LeaveCase {
    const char* name;
    uint16_t key;
    int result;
    int start_mode;
};

class TodayLeave : public TodayTest, public ::testing::WithParamInterface<LeaveCase> {};

// Each way out empties the clipboard and blanks the screen, so the next view starts clean. Of
// these keys, only the yen key leaves a start mode behind, here Today's own.
TEST_P(TodayLeave, ClearsClipboardAndScreen) {
    const LeaveCase& c = GetParam();
    load(schedule_line("1994/03/05", "entry"));
    mode_state().clipboard_full = true;
    EXPECT_EQ(run({c.key}), c.result);

    EXPECT_FALSE(mode_state().clipboard_full);
    EXPECT_EQ(mode_state().start_mode, c.start_mode);
    // This is the live machine after the mode has returned, not a recorded screen, because the
    // clearing happens after the last key was read.
    const pc98::Machine& m = pc98::machine();
    // ASSERT stops at the first wrong cell; EXPECT would report every cell of a screen that was
    // not cleared.
    for (uint16_t word : m.text.chars) ASSERT_EQ(word, pc98::kBlankCell);
    for (uint8_t pixel : m.pages[0].pixels) ASSERT_EQ(pixel, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, TodayLeave,
                         ::testing::Values(LeaveCase{"Weekly", kW, kModeWeekly, 0},
                                           LeaveCase{"Monthly", kM, kModeMonthly, 0},
                                           LeaveCase{"Plan", kP, kModePlan, 0},
                                           LeaveCase{"Escape", kEsc, kModeMenu, 0},
                                           LeaveCase{"Home", kHome, kModeMenu, 0},
                                           LeaveCase{"Quit", kQ, kModeLeave, 0},
                                           LeaveCase{"Yen", kYen, kModeLeave, kModeToday}),
                         [](const auto& p) { return std::string(p.param.name); });

// C fills the clipboard, RIGHT carries it to 6 March and E puts the entry on that empty day. The
// paste also uses the clipboard up: the star is gone on screen 3, and the schedule's image in
// memory is marked as modified.
TEST_F(TodayTest, CopyStepAndPasteAddsTheEntryToTheNewDay) {
    load(schedule_line("1994/03/05", "meeting"));
    run({kC, kRight, kE, kQ});

    EXPECT_EQ(text(1, 3, 2, 2), "★");
    EXPECT_EQ(text(2, 3, 2, 2), "★");
    EXPECT_EQ(text(3, 7, 5, 8), " meeting");
    EXPECT_EQ(text(3, 3, 2, 2), "  ");
    EXPECT_TRUE(bar_on(seen(3), 5));
    EXPECT_TRUE(file_image(kImageSchedule).modified);
}

TEST_F(TodayTest, DeleteRedrawsTheList) {
    load(schedule_line("1994/03/05", "first") + schedule_line("1994/03/05", "second"));
    // DEL asks first, so Y is a key of its own and the shortened list is seen on screen 3. The
    // deleted entry was the last, and the bar is back on the first line.
    run({kDown, kDel, kY, kQ});

    EXPECT_TRUE(bar_on(seen(1), 6));
    EXPECT_EQ(text(3, 7, 5, 7), " first ");
    EXPECT_EQ(text(3, 7, 6, 7), "       ");
    EXPECT_TRUE(bar_on(seen(3), 5));
}

TEST_F(TodayTest, HelpShowsTheTodayPageAndRestoresTheScreen) {
    load(schedule_line("1994/03/05", "entry"));
    run({kHelp, kSpace, kQ});

    EXPECT_EQ(text(1, 24, 8, 30), "VEvivozad    << Help  List >> ");
    EXPECT_EQ(colour_at(seen(1), 24, 8), kYellow);
    EXPECT_EQ(text(1, 16, 11, 26), "[INS][ I ] 新規入力　　   ");
    // Text, attributes and pixels are compared separately, since the window could restore one and
    // leave another changed.
    EXPECT_EQ(seen(2).chars, seen(0).chars);
    EXPECT_EQ(seen(2).attrs, seen(0).attrs);
    EXPECT_EQ(seen_.at(2).pixels, seen_.at(0).pixels);
}

TEST_F(TodayTest, SearchHitOnTheFourteenthEntryShowsTheSecondPage) {
    load(entries("1994/03/05", 14));
    // The day must be selected and its list loaded before the hit text can be copied from it.
    // Taking the text from the list gives the search the stored form, not a retyped one.
    select_day({1994, 3, 5, 6}, 1);
    load_personal_array(67);
    mode_state().search_hit = true;
    std::memcpy(mode_state().search_hit_text, listed().personal[13].text, 80);
    run({kQ});

    EXPECT_EQ(text(0, 7, 5, 9), " entry 13");
    EXPECT_EQ(text(0, 7, 6, 9), " entry 14");
    EXPECT_TRUE(bar_on(seen(0), 6));
    EXPECT_FALSE(reversed(seen(0), 7, 5));
    // The hit is used once; left set, it would move the bar again the next time Today opens.
    EXPECT_FALSE(mode_state().search_hit);
}

// A saved date takes the place of today's date when the mode starts. The flag and the start mode
// are used up, and the date counts as moved, so the first ESC would lead to today.
TEST_F(TodayTest, RestoredDateBecomesTheShownDate) {
    load(schedule_line("1994/04/01", "after the launch"));
    ModeState& mode = mode_state();
    mode.restored_date = true;
    mode.start_mode = kModeToday;
    mode.saved_date = Date{1994, 4, 1, 5};
    run({kQ});

    EXPECT_EQ(text(0, 59, 2, 10), date_bar(1994, 4, 1));
    EXPECT_EQ(text(0, 7, 5, 17), " after the launch");
    EXPECT_FALSE(mode.restored_date);
    EXPECT_TRUE(mode.moved_date);
    EXPECT_EQ(mode.start_mode, 0);
}

// A view to run and the texts expected on its help page. Without a hint, the place for it must be
// blank.
struct HelpCase {
    int (*run_view)();
    const char* first;
    const char* last;  // the page's last text
    int last_line;
    const char* hint = nullptr;  // below the page's blank last line
};

constexpr const char* kRollHint = "[ CTRL/ALT + ROLL UP/DOWN ] 端末では SHIFT の代わり";
constexpr const char* kHolidayHint = "祝日は年ごとの法律どおり　OLD_HOLIDAYS:+ で元の表";

class HelpWindow : public ManagerScreenTest, public ::testing::WithParamInterface<HelpCase> {};

// In Shift-JIS the byte count equals the cell count: one for half-width characters, two for kanji.
// The UTF-8 length would be too large, at three bytes for a kanji.
int cells_of(const char* utf8) {
    return static_cast<int>(pc98::utf8_to_sjis(utf8).size());
}

TEST_P(HelpWindow, PrintsThePageFromLine11AndRestoresTheScreen) {
    const HelpCase& c = GetParam();
    load_schedule_files();
    feed({kHelp, kSpace, kQ});
    c.run_view();

    // Must be an ASSERT, because the plain indexing of seen_ below is not checked.
    ASSERT_EQ(seen_.size(), 3u);
    const pc98::TextVram& shown = seen_[1].text;
    EXPECT_EQ(cells_text(shown, 16, 11, cells_of(c.first)), c.first);
    EXPECT_EQ(colour_at(shown, 16, 11), kWhite);
    EXPECT_EQ(cells_text(shown, 16, c.last_line, cells_of(c.last)), c.last);
    EXPECT_EQ(cells_text(shown, 16, c.last_line + 1, 10), "          ");
    // The hint sits two lines below the last text, after a blank line: for the main menu, 18 + 2 =
    // 20. With no hint, 50 blank cells are expected there.
    const std::string hint = c.hint ? c.hint : std::string(50, ' ');
    EXPECT_EQ(cells_text(shown, 16, c.last_line + 2, cells_of(hint.c_str())), hint);
    EXPECT_EQ(seen_[2].text.chars, seen_[0].text.chars);
    EXPECT_EQ(seen_[2].text.attrs, seen_[0].text.attrs);
    EXPECT_EQ(seen_[2].pixels, seen_[0].pixels);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, HelpWindow,
    ::testing::Values(HelpCase{run_main_menu, "[INS][ I ]  個人スケジュールデーター新規入力",
                               "[ L ] 外部プログラム", 18, kHolidayHint},
                      HelpCase{run_today_mode, "[INS][ I ] 新規入力　　   [ E ][ RET ]　修正",
                               "[ X ] ﾌｧｲﾙ名    [ S ] 名前検索  [ Z ] 外部", 19},
                      HelpCase{run_weekly_mode, "[INS][ I ] 個人スケジュールデーター新規入力",
                               "[ P ] プランモード        [ TAB ]イベント表示", 16, kRollHint},
                      HelpCase{run_monthly_mode,
                               "[INS][ I ]       個人スケジュールデーター新規入力",
                               "[ P ] プランモード", 16, kRollHint},
                      HelpCase{run_plan_mode, "[INS][ I ] 新規入力　　   [ E ][ RET ]　修正",
                               "[ M ] 月間モード", 16}));

// ---- Holidays on Today's screen: the law of the year, or the original's table. ----

class TodayHolidayTest : public TodayTest {
  protected:
    // Four different colours, so that a cell's colour tells which rule chose it. They are set
    // after the base class's set-up so that they stand when the view runs.
    void SetUp() override {
        TodayTest::SetUp();
        Config& c = config();
        c.holiday_color = kGreen;
        c.holiday2_color = kMagenta;
        c.sunday_color = kBlue;
        c.saturday_color = kYellow;
    }

    // The screen of the day with the rules chosen.
    const pc98::TextVram& show(int year, int month, int day, bool old_holidays) {
        config().old_holidays = old_holidays;
        set_date(year, month, day);
        load("");
        run({kQ});
        return seen(0);
    }
};

// The place is 12 cells, columns 47 to 58, and the name is set to its right end, next to the date:
// 元日 takes four, leaving eight blanks there and one in column 46. A longer name is cut to six
// whole characters. With the old rules no name is printed, even on a day that is a holiday in
// both.
TEST_F(TodayHolidayTest, TheNameStandsBetweenTheTitleAndTheDateInTheDaysColour) {
    struct Case {
        int year, month, day;
        const char* name;  // columns 46-58 of line 2: the art's last column, then the place
        int colour;
    };
    const Case cases[] = {
        {2026, 5, 6, "     振替休日", kMagenta},
        {2026, 9, 22, "   国民の休日", kGreen},
        {2026, 1, 1, "         元日", kGreen},
        {2026, 2, 11, " 建国記念の日", kGreen},
        {2026, 10, 12, " スポーツの日", kGreen},
        // Wider than the place: its first whole characters.
        {2019, 10, 22, " 即位礼正殿の", kGreen},
        {2026, 5, 7, "             ", kWhite},
    };
    for (const Case& c : cases) {
        for (const bool old_holidays : {false, true}) {
            const pc98::TextVram& screen = show(c.year, c.month, c.day, old_holidays);
            const std::string expected = old_holidays ? std::string(13, ' ') : c.name;
            EXPECT_EQ(text(0, 46, 2, 13), expected) << c.month << "/" << c.day << old_holidays;
            EXPECT_EQ(text(0, 59, 2, 10), date_bar(c.year, c.month, c.day));
            if (!old_holidays) {
                // Column 58 is the name's last cell. For the ordinary day it is blank but must
                // still be white.
                EXPECT_EQ(colour_at(screen, 58, 2), c.colour) << c.month;
            }
        }
    }
}

// Sunday 3 May 2026 is expected in the holiday colour, so a holiday wins over Sunday and Saturday
// colours, while a substitute day has the second holiday colour.
TEST_F(TodayHolidayTest, TheStripColoursTheHolidaysOfTheRulesChosen) {
    const int G = kGreen, M = kMagenta, B = kBlue, W = kWhite, Y = kYellow;
    struct Case {
        int month, first_day;
        bool old_holidays;
        std::vector<int> colours;  // from the first day on
    };
    const Case cases[] = {
        // 2026: Greenery Day hands Constitution Day's Sunday on to Wednesday 6 May.
        {5, 2, false, {Y, G, G, G, M, W}},
        {5, 2, true, {Y, G, G, G, W, W}},
        // Respect for the Aged Day on the third Monday, then a citizens' holiday.
        {9, 14, false, {W, W, W, W, W, Y, B, G, G, G, W}},
        {9, 14, true, {W, G, W, W, W, Y, B, W, W, G, W}},
        // Coming of Age Day on the second Monday.
        {1, 11, false, {B, G, W, W, W, W}},
        {1, 11, true, {B, W, W, W, G, W}},
    };
    for (const Case& c : cases) {
        // The day shown is the first one compared, so its today effect must leave the colour as it
        // is.
        const pc98::TextVram& screen = show(2026, c.month, c.first_day, c.old_holidays);
        std::vector<int> colours;
        for (size_t k = 0; k < c.colours.size(); ++k)
            colours.push_back(colour_at(screen, 8 + 2 * (c.first_day + int(k)), 4));
        // Comparing whole vectors makes a failure print the full row of colours.
        EXPECT_EQ(colours, c.colours) << c.month << (c.old_holidays ? " old" : "");
    }
}

}  // namespace
}  // namespace manager_test
