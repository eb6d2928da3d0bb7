// Search on the headless machine: the scan over whole lines, the pages of hits and the DOS
// limit with its refusals, the hit cursor, the /S start, choosing a hit for Today mode and
// SEARCH.TXT.
#include "search.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "manager_screen.h"
#include "support/files.h"
#include "today.h"
#include "txt.h"

namespace manager_test {
namespace {

constexpr int kFirstHitLine = 7;
constexpr int kPageHits = 16;

// The format must take exactly one int. Text beyond 31 characters would be cut by snprintf, and
// the longest format used here gives 10.
std::string numbered(const char* format, int n) {
    char text[32];
    std::snprintf(text, sizeof text, format, n);
    return text;
}

// The day of hit n (1-61): successive days from 1 March 1994.
std::string hit_day(int n) {
    // Day 31 is 1994/03/31 and hit 32 becomes 1994/04/01. Hit 61 is 30 April, and a larger n would
    // give a day that does not exist.
    return n <= 31 ? numbered("1994/03/%02d", n) : numbered("1994/04/%02d", n - 31);
}

// The text of hit n as the list shows it.
std::string hit_line(int n) {
    // The result is 17 characters long (10 for the key, 7 for the text), which is why the tests
    // compare 17 cells of a hit line.
    return hit_day(n) + numbered(" hit %02d", n);
}

// count entries "hit 01" ... on successive days.
std::string hits(int count) {
    // The lines go in by date, so hit number, file order and list order agree. That lets a test
    // work out which hit belongs on which row.
    std::string file;
    for (int n = 1; n <= count; ++n) file += schedule_line(hit_day(n), numbered("hit %02d", n));
    return file;
}

class SearchTest : public ManagerScreenTest {
  protected:
    void load(const std::string& schedule) {
        write_file("ZKM_SCHE.DAT", schedule);
        load_schedule_files();
    }

    // The text handed over to the prompt, as Today mode's S key leaves it.
    static void preset(const char* text) {
        // A text longer than the field is cut and still ends in a zero byte. Call this before
        // run(), since the search reads the field when it starts.
        std::snprintf(mode_state().search_text, sizeof mode_state().search_text, "%s", text);
    }

    // Returns what run_search() returns: 1 when a hit was chosen, 0 when ESC ended the search.
    // Load the schedule and set the flags first.
    int run(std::vector<uint16_t> keys) {
        feed(std::move(keys));
        return run_search();
    }

    // Screen k is the one shown after k keys, so screen 0 comes before the first key. at() throws
    // when the run waited for fewer keys than the test expects.
    const pc98::TextVram& seen(size_t k) const { return seen_.at(k).text; }
    std::string text(size_t k, int column, int line, int count) const {
        return cells_text(seen(k), column, line, count);
    }
    // The hit lines shown in reverse video over columns 7-74.
    std::vector<int> highlighted(size_t k) const {
        // Rows count from 0, and no bar gives an empty vector. A row counts when both ends of the
        // bar are reversed. The cells just outside, 6 and 75, must be plain on each row, so a bar
        // that is too wide fails here even if its row is right.
        std::vector<int> rows;
        for (int i = 0; i < 16; ++i) {
            const int line = kFirstHitLine + i;
            if (reversed(seen(k), 7, line) && reversed(seen(k), 74, line)) rows.push_back(i);
            EXPECT_FALSE(reversed(seen(k), 6, line));
            EXPECT_FALSE(reversed(seen(k), 75, line));
        }
        return rows;
    }

    std::string read_home_file(const char* name) const { return read_file(home_ + "/" + name); }

    // The screen after k presses shows the page of total hits from hit first on (numbers from
    // 1), the bar on hit bar and the place right-aligned to the bar's end under the page.
    void expect_page(size_t k, int total, int first, int bar, const std::string& place) const {
        SCOPED_TRACE("screen " + std::to_string(k));
        for (int row = 0; row < kPageHits; ++row) {
            // Rows past the last hit must be blank, which catches leftovers of the page before.
            // With 40 hits and first 33, rows 0-7 show hits 33-40 and rows 8-15 must be empty.
            const int n = first + row;
            EXPECT_EQ(text(k, 7, kFirstHitLine + row, 17),
                      n <= total ? hit_line(n) : std::string(17, ' '))
                << "row " << row;
        }
        // first and bar are hit numbers while highlighted() gives rows, so bar 24 on the page from
        // 17 is row 7. Comparing with a one-element vector also rules out a second bar.
        EXPECT_EQ(highlighted(k), std::vector<int>{bar - first});
        // Columns 7-74 are 68 cells. "Hits 17-32 of 40" takes 16 of them, so 52 blanks must stand
        // before it. place must not be longer than 68, or the subtraction wraps round.
        EXPECT_EQ(text(k, 7, 23, 68), std::string(68 - place.size(), ' ') + place);
        EXPECT_EQ(colour_at(seen(k), 74, 23), kYellow);
    }
};

TEST_F(SearchTest, TheKeyIsPartOfTheSearchedTextAndHitsComeInFileOrder) {
    // The February line lacks 1994/03 altogether, two lines have it in their key, and the April
    // line has it in its text alone.
    load(schedule_line("1994/02/28", "feb") + schedule_line("1994/03/01", "mar one") +
         schedule_line("1994/03/31", "mar two") + schedule_line("1994/04/01", "apr 1994/03"));
    preset("1994/03");
    EXPECT_EQ(run({kReturn, kEsc}), 0);

    EXPECT_EQ(text(1, 7, 7, 18), "1994/03/01 mar one");
    EXPECT_EQ(text(1, 7, 8, 18), "1994/03/31 mar two");
    EXPECT_EQ(text(1, 7, 9, 22), "1994/04/01 apr 1994/03");
    EXPECT_EQ(text(1, 7, 10, 10), std::string(10, ' '));
    EXPECT_EQ(highlighted(1), std::vector<int>{0});
    EXPECT_EQ(mode_state().search_text[0], '\0');  // the preset is used once
}

// shown is the number of rows listed after the search, which is 16 even when more lines match.
// refused means that no hit can then be chosen.
struct LimitCase {
    int entries;
    const char* search;
    int shown;
    bool refused;
};

// DOS_LIMITS:+ keeps the DOS program's table of hits.
class SearchDosLimitTest : public SearchTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(SearchDosLimitTest, FifteenHitsCanBeChosenSixteenAreRefused) {
    const LimitCase& c = GetParam();
    config().dos_limits = true;
    load(hits(c.entries));
    preset(c.search);
    // The first RETURN starts the search and the second tries to choose the first hit. After a
    // refusal the second one chooses nothing and ESC ends the run with 0.
    EXPECT_EQ(run({kReturn, kReturn, kEsc}), c.refused ? 0 : 1);

    for (int i = 0; i < c.shown; ++i)
        EXPECT_EQ(text(1, 7, kFirstHitLine + i, 17),
                  numbered("1994/03/%02d", i + 1) + numbered(" hit %02d", i + 1));
    EXPECT_EQ(text(1, 7, 22, 10), c.shown == 16 ? "1994/03/16" : std::string(10, ' '));
    EXPECT_EQ(text(1, 7, 23, 21), c.refused ? "Search Over try agin " : std::string(21, ' '));
    EXPECT_EQ(highlighted(1).empty(), c.refused);
    EXPECT_EQ(mode_state().search_hit, !c.refused);
    EXPECT_EQ(text(1, 28, 23, 47), std::string(47, ' '));  // no place line
}

INSTANTIATE_TEST_SUITE_P(Counts, SearchDosLimitTest,
                         ::testing::Values(LimitCase{15, "hit", 15, false},
                                           LimitCase{16, "hit", 16, true},
                                           LimitCase{20, "hit", 16, true},
                                           // An empty field matches every line.
                                           LimitCase{20, "", 16, true}));

TEST_F(SearchTest, CursorAndRollKeysTurnPagesOfSixteenAndStopAtTheEnds) {
    load(hits(40));
    preset("hit");
    std::vector<uint16_t> keys = {kReturn, kUp, kDown};
    // Three keys have brought the bar back to hit 1, so these fifteen DOWNs end on hit 16, the
    // last row of the page, at screen 3 + 15 = 18.
    keys.insert(keys.end(), 15, kDown);
    for (uint16_t key : {kDown, kUp, kRollUp, kRollUp, kRollUp, kRollDown, kRollDown, kRollDown})
        keys.push_back(key);
    keys.push_back(kEsc);
    EXPECT_EQ(run(keys), 0);

    struct Step {
        size_t seen;
        int first, bar;
        const char* place;
    };
    // The bar's row carries over from page to page. Row 15 does not exist on the last page, so the
    // bar drops to hit 40 on row 7, and ROLL DOWN then keeps row 7: hit 24, then hit 8.
    const Step steps[] = {
        {1, 1, 1, "Hits 1-16 of 40"},
        {2, 33, 40, "Hits 33-40 of 40"},  // UP from the first hit wraps
        {3, 1, 1, "Hits 1-16 of 40"},     // and DOWN back
        {18, 1, 16, "Hits 1-16 of 40"},
        {19, 17, 17, "Hits 17-32 of 40"},  // DOWN past the page
        {20, 1, 16, "Hits 1-16 of 40"},    // UP before it
        {21, 17, 32, "Hits 17-32 of 40"},  // ROLL UP keeps the bar's line
        {22, 33, 40, "Hits 33-40 of 40"},  // ... or takes the last hit
        {23, 33, 40, "Hits 33-40 of 40"},  // and stops there
        {24, 17, 24, "Hits 17-32 of 40"},
        {25, 1, 8, "Hits 1-16 of 40"},
        {26, 1, 8, "Hits 1-16 of 40"},  // ROLL DOWN stops at the first page
    };
    for (const Step& step : steps) expect_page(step.seen, 40, step.first, step.bar, step.place);
}

struct EdgeCase {
    int entries;
    uint16_t key;
    int first, bar;
    const char* place;
};

class SearchPageEdgeTest : public SearchTest, public ::testing::WithParamInterface<EdgeCase> {};

// Screen 2 follows the search and one key. Sixteen hits fit on one page, so ROLL UP changes
// nothing there, while a seventeenth makes a second page with a single row.
TEST_P(SearchPageEdgeTest, AFullPageAndOneMore) {
    const EdgeCase& c = GetParam();
    load(hits(c.entries));
    preset("hit");
    run({kReturn, c.key, kEsc});
    expect_page(2, c.entries, c.first, c.bar, c.place);
}

INSTANTIATE_TEST_SUITE_P(Pages, SearchPageEdgeTest,
                         ::testing::Values(EdgeCase{16, kRollUp, 1, 1, "Hits 1-16 of 16"},
                                           EdgeCase{16, kUp, 1, 16, "Hits 1-16 of 16"},
                                           EdgeCase{17, kRollUp, 17, 17, "Hits 17-17 of 17"},
                                           EdgeCase{17, kUp, 17, 17, "Hits 17-17 of 17"},
                                           EdgeCase{17, kDown, 1, 2, "Hits 1-16 of 17"}));

TEST_F(SearchTest, ReturnOnAHitOfTheSecondPageOpensItsDay) {
    load(hits(40));
    preset("hit");
    // RETURN lists the hits, two ROLL UPs go to hit 17 and then hit 33, and UP steps back over the
    // page edge to hit 32, which is 1 April.
    ASSERT_EQ(run({kReturn, kRollUp, kRollUp, kUp, kReturn}), 1);

    expect_page(4, 40, 17, 32, "Hits 17-32 of 40");
    EXPECT_EQ(date_state().shown.month, 4);
    EXPECT_EQ(date_state().shown.day, 1);
    EXPECT_TRUE(mode_state().search_hit);
    // The text handed to Today mode is the line without its date key. It keeps the leading blank
    // and is padded to 68 characters, so a shorter comparison text would not match.
    std::string entry = " hit 32";
    entry.resize(68, ' ');
    EXPECT_EQ(std::string(mode_state().search_hit_text), entry);
}

TEST_F(SearchTest, SearchFileHoldsEveryHitWhicheverPageIsShown) {
    load(hits(40) + schedule_line("1994/04/30", "other"));
    preset("hit");
    EXPECT_EQ(run({kReturn, kRollUp, kF, kSpace, kEsc}), 0);

    // Comparing with the schedule text itself checks that the hit lines are copied unchanged and
    // that the line "other", which does not match, is left out.
    EXPECT_EQ(read_home_file("SEARCH.TXT"), hits(40));
}

TEST_F(SearchTest, HelpListsThePageKeysAndGivesThePageBack) {
    load(hits(20));
    preset("hit");
    run({kReturn, kRollUp, kHelp, kSpace, kEsc});

    EXPECT_EQ(text(3, 16, 12, 31), "[ROLL UP/DOWN ]  ページ切り替え");
    // Screen 2 is the second page before help and screen 4 the one after it closes. Characters,
    // attributes and pixels are compared separately, as the help could leave traces in one of them
    // alone.
    EXPECT_EQ(seen(4).chars, seen(2).chars);
    EXPECT_EQ(seen(4).attrs, seen(2).attrs);
    EXPECT_EQ(seen_.at(4).pixels, seen_.at(2).pixels);
}

TEST_F(SearchTest, NothingFoundIsRefused) {
    load(hits(3));
    preset("absent");
    // After the failed search, RETURN, F and DOWN must do nothing: no hit is chosen, no file is
    // written and no bar appears.
    EXPECT_EQ(run({kReturn, kReturn, kF, kDown, kEsc}), 0);

    EXPECT_EQ(text(1, 25, 12, 24), "Can Not Find Search Date");
    EXPECT_EQ(colour_at(seen(1), 25, 12), kRed);
    EXPECT_TRUE(highlighted(4).empty());
    EXPECT_FALSE(mode_state().search_hit);
    EXPECT_FALSE(std::ifstream(home_ + "/SEARCH.TXT").good());
}

TEST_F(SearchTest, HitCursorWrapsBothWays) {
    load(hits(3));
    preset("hit");
    run({kReturn, kUp, kDown, kDown, kSpace, kDown, kEsc});

    // The fifth key is SPACE, which moves the bar from row 1 to row 2 just as DOWN does. Screen 0
    // is the prompt, hence k + 1 below.
    const std::vector<std::vector<int>> expected = {{0}, {2}, {0}, {1}, {2}, {0}};
    for (size_t k = 0; k < expected.size(); ++k) EXPECT_EQ(highlighted(k + 1), expected[k]);
}

TEST_F(SearchTest, StartOptionSearchesAtOnceThenResearchPromptsEmpty) {
    load(hits(2));
    mode_state().start_mode = kModeSearch;
    preset("hit 02");
    // No RETURN is fed for the search: with this start mode screen 0 already lists the hit. R then
    // clears the list and offers an empty field, and the start mode is back at 0.
    EXPECT_EQ(run({kR, kEsc}), 0);

    EXPECT_EQ(text(0, 7, 7, 17), "1994/03/02 hit 02");
    EXPECT_EQ(highlighted(0), std::vector<int>{0});
    EXPECT_EQ(text(1, 7, 5, 12), "Search Date:");
    EXPECT_EQ(text(1, 19, 5, 19), std::string(19, ' '));
    EXPECT_EQ(text(1, 7, 7, 17), std::string(17, ' '));
    EXPECT_EQ(mode_state().start_mode, 0);
}

TEST_F(SearchTest, SearchFileHoldsTheHitsOfTheLastSearch) {
    load(schedule_line("1994/03/01", "xa") + schedule_line("1994/03/02", "yb") +
         schedule_line("1994/03/03", "xc"));
    preset("x");
    // The first search finds "xa" and "xc" and writes both. R starts a second one for "y", and its
    // file must replace the first, so "yb" alone is left at the end.
    EXPECT_EQ(run({kReturn, kF, kSpace, kR, kY, kReturn, kF, kSpace, kEsc}), 0);

    EXPECT_EQ(text(2, 32, 11, 10), "File  mode");
    EXPECT_EQ(text(2, 25, 13, 22), "  書き込み終了しました");
    EXPECT_EQ(read_home_file("SEARCH.TXT"), std::string(schedule_line("1994/03/02", "yb")));
    // The dialog box gave back what lay under it.
    EXPECT_EQ(text(3, 25, 13, 20), std::string(20, ' '));
    EXPECT_EQ(text(3, 7, 8, 10), "1994/03/03");
}

TEST_F(SearchTest, FileThatCannotBeWrittenIsReported) {
    load(hits(1));
    preset("hit");
    // A folder in the way of the file.
    std::filesystem::create_directories(home_ + "/SEARCH.TXT/keep");
    // The folder holds another folder, so it cannot simply be removed to make way for the file.
    // SPACE closes the error box and the search goes on until ESC.
    EXPECT_EQ(run({kReturn, kF, kSpace, kEsc}), 0);

    EXPECT_EQ(text(2, 25, 13, 26), "   ﾌｱｲﾙを、ｵｰﾌﾟﾝ出来ません");
    EXPECT_EQ(colour_at(seen(2), 28, 13), kRed);
    EXPECT_TRUE(std::filesystem::is_directory(home_ + "/SEARCH.TXT/keep"));
}

TEST_F(SearchTest, ChosenHitOpensTodayOnItsPageWithTheCursorOnIt) {
    std::string schedule;
    for (int n = 1; n <= 14; ++n)
        schedule += schedule_line("1994/03/10", numbered("entry %02d", n));
    load(schedule);
    preset("entry 14");
    ASSERT_EQ(run({kReturn, kReturn}), 1);

    EXPECT_EQ(date_state().shown.day, 10);
    EXPECT_TRUE(mode_state().moved_date);
    EXPECT_TRUE(mode_state().search_hit);

    // Today mode starts from the date and flags that the search has just left, so nothing may
    // reset them in between. Screen 0 is now the first one of Today mode.
    feed({kQ});
    run_today_mode();
    EXPECT_EQ(cells_text(seen(0), 7, 5, 9), " entry 13");
    EXPECT_EQ(cells_text(seen(0), 7, 6, 9), " entry 14");
    EXPECT_TRUE(reversed(seen(0), 7, 6));
    EXPECT_FALSE(reversed(seen(0), 7, 5));
    // Today mode uses up the flag when it opens, so a later visit does not jump to the old hit.
    EXPECT_FALSE(mode_state().search_hit);
}

TEST_F(SearchTest, HitOnTheSystemDateLeavesTheMovedDateFlag) {
    load(schedule_line("1994/03/04", "today") + schedule_line("1994/03/05", "today"));
    preset("today");
    // Both entries have the same text, so the day alone tells which one was chosen. DOWN selects
    // the 5th, and unlike the hit on the 10th in the test above, it leaves moved_date false.
    ASSERT_EQ(run({kReturn, kDown, kReturn}), 1);

    EXPECT_FALSE(mode_state().moved_date);
    EXPECT_EQ(date_state().shown.day, 5);
    EXPECT_EQ(std::string(mode_state().search_hit_text), " today" + std::string(62, ' '));
}

}  // namespace
}  // namespace manager_test
