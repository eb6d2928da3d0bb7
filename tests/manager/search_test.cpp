// Search on the headless machine: the scan over whole lines, the hit limit and the refusals,
// the hit cursor, the /S start, choosing a hit for Today mode and SEARCH.TXT.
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

// The format must hold exactly one int conversion; a result longer than 31 characters would be
// cut.
std::string numbered(const char* format, int n) {
    char text[32];
    std::snprintf(text, sizeof text, format, n);
    return text;
}

// count entries "hit 01" ... on successive days of March 1994.
std::string hits(int count) {
    // The two-digit day keeps the entries in date order, which the tests rely on to know each
    // hit's row. A count above 31 would make days March does not have.
    std::string file;
    for (int n = 1; n <= count; ++n)
        file += schedule_line(numbered("1994/03/%02d", n), numbered("hit %02d", n));
    return file;
}

class SearchTest : public ManagerScreenTest {
  protected:
    // The file has to be on disk before the load, and the load has to come before run(), which
    // searches what was loaded.
    void load(const std::string& schedule) {
        write_file("ZKM_SCHE.DAT", schedule);
        load_schedule_files();
    }

    // The text handed over to the prompt, as Today mode's S key leaves it.
    static void preset(const char* text) {
        // Call it before each run() that needs a text, since a search empties the field once it
        // has taken it.
        std::snprintf(mode_state().search_text, sizeof mode_state().search_text, "%s", text);
    }

    // Returns 1 when a hit was chosen and 0 when the search was left. Screen k is the one on show
    // when key k was awaited, so seen(0) precedes every key and seen(1) shows the effect of the
    // first.
    int run(std::vector<uint16_t> keys) {
        feed(std::move(keys));
        return run_search();
    }

    const pc98::TextVram& seen(size_t k) const { return seen_.at(k).text; }
    std::string text(size_t k, int column, int line, int count) const {
        return cells_text(seen(k), column, line, count);
    }
    // The hit lines shown in reverse video over columns 7-74.
    std::vector<int> highlighted(size_t k) const {
        // Both ends of a row must be reversed for it to count, and the columns just outside must
        // be plain on all sixteen lines, so a bar that is too short or too wide is noticed.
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
};

// The April entry matches through its own text although its date does not, while the February one
// matches in neither.
TEST_F(SearchTest, TheKeyIsPartOfTheSearchedTextAndHitsComeInFileOrder) {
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

struct LimitCase {
    int entries;
    const char* search;
    int shown;
    bool refused;
};

class SearchLimitTest : public SearchTest, public ::testing::WithParamInterface<LimitCase> {};

// The second RETURN decides the result: with 15 hits it chooses the first one and the run ends
// with 1 before ESC is needed; after a refusal it chooses nothing and ESC leaves with 0.
TEST_P(SearchLimitTest, FifteenHitsCanBeChosenSixteenAreRefused) {
    const LimitCase& c = GetParam();
    load(hits(c.entries));
    preset(c.search);
    EXPECT_EQ(run({kReturn, kReturn, kEsc}), c.refused ? 0 : 1);

    for (int i = 0; i < c.shown; ++i)
        EXPECT_EQ(text(1, 7, kFirstHitLine + i, 17),
                  numbered("1994/03/%02d", i + 1) + numbered(" hit %02d", i + 1));
    EXPECT_EQ(text(1, 7, 22, 10), c.shown == 16 ? "1994/03/16" : std::string(10, ' '));
    EXPECT_EQ(text(1, 7, 23, 21), c.refused ? "Search Over try agin " : std::string(21, ' '));
    EXPECT_EQ(highlighted(1).empty(), c.refused);
    EXPECT_EQ(mode_state().search_hit, !c.refused);
}

INSTANTIATE_TEST_SUITE_P(Counts, SearchLimitTest,
                         ::testing::Values(LimitCase{15, "hit", 15, false},
                                           LimitCase{16, "hit", 16, true},
                                           LimitCase{20, "hit", 16, true},
                                           // An empty field matches every line.
                                           LimitCase{20, "", 16, true}));

TEST_F(SearchTest, NothingFoundIsRefused) {
    load(hits(3));
    preset("absent");
    // After a failed search RETURN, F and DOWN must do nothing: no hit chosen, no file written, no
    // cursor shown. Screen 4 is the one before ESC.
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

    // Entry k belongs to screen k + 1, as screen 0 is still the prompt. From hit 0, UP wraps to 2
    // and DOWN back to 0; SPACE moves like DOWN, from 1 to 2, and the last DOWN wraps again.
    const std::vector<std::vector<int>> expected = {{0}, {2}, {0}, {1}, {2}, {0}};
    for (size_t k = 0; k < expected.size(); ++k) EXPECT_EQ(highlighted(k + 1), expected[k]);
}

TEST_F(SearchTest, StartOptionSearchesAtOnceThenResearchPromptsEmpty) {
    load(hits(2));
    mode_state().start_mode = kModeSearch;
    preset("hit 02");
    // No RETURN is fed, so the hit on screen 0 proves the search ran unprompted. R then clears
    // both the field and the old hits.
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
    // The first F writes the two hits for "x"; R, Y and RETURN search again for "y", and the
    // second F must replace the file's contents, not add to them.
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
    // Opening a folder for writing fails, and the inner folder keeps it from being removed as an
    // empty one.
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

    // Feeding again restarts the screen count, so seen(0) is now Today mode's first screen. The
    // search_hit flag has to survive until then and is cleared once Today mode has used it.
    feed({kQ});
    run_today_mode();
    EXPECT_EQ(cells_text(seen(0), 7, 5, 9), " entry 13");
    EXPECT_EQ(cells_text(seen(0), 7, 6, 9), " entry 14");
    EXPECT_TRUE(reversed(seen(0), 7, 6));
    EXPECT_FALSE(reversed(seen(0), 7, 5));
    EXPECT_FALSE(mode_state().search_hit);
}

TEST_F(SearchTest, HitOnTheSystemDateLeavesTheMovedDateFlag) {
    load(schedule_line("1994/03/04", "today") + schedule_line("1994/03/05", "today"));
    preset("today");
    // DOWN moves to the second hit, 5 March, which is the machine's own date, so choosing it does
    // not count as moving the date.
    ASSERT_EQ(run({kReturn, kDown, kReturn}), 1);

    EXPECT_FALSE(mode_state().moved_date);
    EXPECT_EQ(date_state().shown.day, 5);
    // The text is kept without its date and blank-padded to 68 characters: 6 for " today" and 62
    // blanks.
    EXPECT_EQ(std::string(mode_state().search_hit_text), " today" + std::string(62, ' '));
}

}  // namespace
}  // namespace manager_test
