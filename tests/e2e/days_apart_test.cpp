// Days and dialogs as a terminal shows them, with a full month of entries: the cells that
// keep two days apart, and the edges and corners of every box.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <string>

#include "encoding.h"
#include "programs.h"
#include "term_picture.h"
#include "term_session.h"
#include "terminal_screens.h"

namespace {

// Every day of December 2026 full to its cell's last byte, narrow and double-byte texts.
std::string full_month() {
    std::string lines;
    const char* texts[] = {"staff meeting", "buy milk, eggs", "出張 大阪 京都",
                           "ジム gym day",  "dentist 10:00",  "歯医者 再診"};
    for (int day = 1; day <= 31; ++day) {
        char key[16];
        std::snprintf(key, sizeof key, "2026/12/%02d ", day);
        for (int k = 0; k < 2; ++k) lines += std::string(key) + texts[(day + k) % 6] + "\n";
    }
    return lines;
}

std::string month_home() {
    const std::string home = temp_home();
    std::string sjis;
    const std::string utf8 = full_month();
    for (size_t at = 0; at < utf8.size();) {
        const size_t end = utf8.find('\n', at);
        sjis += schedule_line(pc98::utf8_to_sjis(utf8.substr(at, end - at)));
        at = end + 1;
    }
    write_file(home + "/ZKM_SCHE.DAT", sjis);
    write_file(home + "/ZKM_PLAN.DAT", sjis_lines({"2026/12report due", "2026/12年末 大掃除"}));
    return home;
}

// The screen the keys lead to, then a sequence sent whole (a function key).
std::unique_ptr<TermSession> open_with_month(const char* keys, const char* width,
                                             const char* sequence = "") {
    std::unique_ptr<TermSession> t = open_screen(Screen{"month", false, keys}, month_home(), width);
    if (*sequence) {
        t->send(sequence);
        t->settle(600);
    }
    return t;
}

void picture(const TermSession& t, const std::string& name, const char* width) {
    if (const char* dir = std::getenv("ZK_TERMINAL_SHOTS")) {
        const std::string base = std::string(dir) + "/" + name + (width[0] == '2' ? "-wide" : "");
        EXPECT_TRUE(write_terminal_picture(t, base + ".png"));
    }
}

bool same_paper(const ScreenCell& a, const ScreenCell& b) {
    return std::equal(std::begin(a.bg), std::end(a.bg), std::begin(b.bg));
}

struct Cell {
    int line, column;  // 0-based
};

class DaysApart : public testing::TestWithParam<const char*> {};

// Neighbouring days never share their grey, in the columns where full texts touch.
TEST_P(DaysApart, NeighbouringDaysHaveGreysOfTheirOwn) {
    struct Case {
        const char* keys;
        Cell day, beside, below;
    };
    // Monthly: Sunday 6's last byte, Monday 7's first, Sunday 13; Weekly: Monday, Friday,
    // Tuesday.
    for (const Case& c :
         {Case{"m", {9, 14}, {9, 15}, {12, 14}}, Case{"w", {5, 30}, {5, 60}, {10, 30}}}) {
        const std::unique_ptr<TermSession> t = open_with_month(c.keys, GetParam());
        picture(*t, c.keys[0] == 'm' ? "monthly" : "weekly", GetParam());
        const ScreenCell day = t->cell(c.day.line, c.day.column);
        EXPECT_FALSE(same_paper(day, t->cell(c.beside.line, c.beside.column))) << c.keys;
        EXPECT_FALSE(same_paper(day, t->cell(c.below.line, c.below.column))) << c.keys;
        EXPECT_TRUE(same_paper(day, t->cell(c.day.line + 1, c.day.column - 3)))
            << c.keys << ": one day is one grey";
    }
}

// Dialogs stand over the screen on a grey of their own, apart from the panels and from
// what lies around them.
TEST_P(DaysApart, ADialogHasAGreyOfItsOwn) {
    const std::unique_ptr<TermSession> t = open_with_month("n", GetParam());
    const ScreenCell inside = t->cell(12, 30);
    EXPECT_FALSE(same_paper(inside, t->cell(9, 30))) << "above the box";
    EXPECT_FALSE(same_paper(inside, t->cell(14, 8))) << "a panel";
    EXPECT_FALSE(same_paper(inside, t->cell(14, 40))) << "the shadow";
}

INSTANTIATE_TEST_SUITE_P(NarrowAndWide, DaysApart, testing::Values("1", "2"),
                         [](const auto& p) { return p.param[0] == '2' ? "wide" : "narrow"; });

std::string glyphs_at(const TermSession& t, std::initializer_list<Cell> cells) {
    std::string s;
    for (const Cell& c : cells) s += t.cell(c.line, c.column).text;
    return s;
}

class Boxes : public testing::TestWithParam<const char*> {};

// The Quit dialog over the main menu: four corners, the title's rule joined to the edges,
// the bottom edge above the shadow, which is a clean band.
TEST_P(Boxes, TheQuitDialogIsOneClosedBox) {
    const std::unique_ptr<TermSession> t = open_with_month("", GetParam(), "\x1b");
    picture(*t, "quit", GetParam());
    EXPECT_EQ(glyphs_at(*t, {{10, 21}, {10, 57}, {13, 21}, {13, 57}}), "┌┐└┘") << t->row(10);
    EXPECT_EQ(glyphs_at(*t, {{11, 21}, {11, 57}}), "├┤") << t->row(11);
    EXPECT_EQ(glyphs_at(*t, {{12, 20}, {12, 58}}), "─ ") << "the menu's frame stops at the box";
    for (int column = 22; column <= 58; ++column)
        EXPECT_EQ(t->cell(14, column).text, " ") << "in the shadow, column " << column;
}

// Help over Monthly: a closed box with its title in the top edge, and the grid behind it
// where it was.
TEST_P(Boxes, HelpOverMonthlyLeavesTheGridWhereItWas) {
    const std::unique_ptr<TermSession> t = open_with_month("m", GetParam());
    const std::string above = t->row(3), below = t->row(22);
    for (const int column : {15, 25, 35, 45, 55, 65})
        EXPECT_EQ(t->cell(3, column).text, "│") << "the day lines: " << above;
    t->send("\x1bOP");
    t->settle(600);
    picture(*t, "help-monthly", GetParam());
    EXPECT_EQ(glyphs_at(*t, {{7, 5}, {7, 73}, {19, 5}, {19, 73}}), "┌┐└┘") << t->row(7);
    EXPECT_EQ(glyphs_at(*t, {{8, 5}, {8, 73}}), "├┤") << t->row(8);
    EXPECT_EQ(t->row(3), above);
    EXPECT_EQ(t->row(22), below);
    for (const int line : {7, 19})
        for (const char* joint : {"┬", "┴", "┼"})
            EXPECT_EQ(t->row(line).find(joint), std::string::npos)
                << "a line of the grid runs into the box: " << t->row(line);
}

// Plan: the ticks of the day ruler have no row of their own, so none stands beside the
// strip; the strip is a field of its own grey.
TEST_P(Boxes, PlansDayStripIsAFieldWithoutStrayTicks) {
    const std::unique_ptr<TermSession> t = open_with_month("p", GetParam());
    picture(*t, "plan", GetParam());
    EXPECT_EQ(t->cell(6, 73).text + t->cell(7, 73).text, "  ") << t->row(6);
    EXPECT_EQ(t->row(6).find("┬"), std::string::npos) << t->row(6);
    EXPECT_FALSE(same_paper(t->cell(5, 5), t->cell(5, 8)));
}

INSTANTIATE_TEST_SUITE_P(NarrowAndWide, Boxes, testing::Values("1", "2"),
                         [](const auto& p) { return p.param[0] == '2' ? "wide" : "narrow"; });

}  // namespace
