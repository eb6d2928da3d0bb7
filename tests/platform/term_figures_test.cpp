// What figures put on the terminal's cells: one line per bevel, lines off text, title words
// at their art, lamps and faces as colour.
#include "term_figures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pc98 {
namespace {

Drawing figure(Figure f, int x1, int y1, int x2, int y2, int colour = 0, const char* words = "") {
    Drawing d;
    d.figure = f;
    d.x1 = static_cast<int16_t>(x1), d.y1 = static_cast<int16_t>(y1);
    d.x2 = static_cast<int16_t>(x2), d.y2 = static_cast<int16_t>(y2);
    d.colour = static_cast<uint8_t>(colour);
    for (size_t k = 0; words[k] && k < d.words.size(); ++k) d.words[k] = words[k];
    return d;
}

class Figures : public testing::Test {
  protected:
    const FigureCell& at(int column, int line) const {
        return cells[static_cast<size_t>(cell_index(column, line))];
    }
    void text_at(int column, int line, int count) {
        for (int k = 0; k < count; ++k)
            text[static_cast<size_t>(cell_index(column + k, line))] = true;
    }
    // The line glyphs of a row, a blank where there is none.
    std::u32string row(int line, int from, int to) const {
        std::u32string s;
        for (int c = from; c <= to; ++c)
            s += at(c, line).sides ? line_glyph(at(c, line).sides) : U' ';
        return s;
    }
    void lay_out(const std::vector<Drawing>& drawings) { lay_out_figures(drawings, text, cells); }

    std::array<bool, kCells> text{};
    FigureCells cells{};
};

// The screen shell: a raised edge with a sunken one 4 pixels inside.
TEST_F(Figures, ABevelIsOneLine) {
    lay_out({figure(Figure::Raised, 15, 44, 623, 388), figure(Figure::Sunken, 19, 48, 619, 384)});
    EXPECT_EQ(row(3, 2, 5), U"┌───");
    EXPECT_EQ(row(4, 2, 4), U"│  ") << "no second line inside the first";
    EXPECT_EQ(row(25, 2, 4), U"└──");
    EXPECT_EQ(row(25, 77, 79), U"─┘ ");
}

TEST_F(Figures, LinesKeepOffTextAndTheBlanksBetweenIt) {
    text_at(10, 6, 3);  // "abc" at columns 10-12, "def" at 14-16, a blank between
    text_at(14, 6, 3);
    text_at(9, 8, 1);                                      // a character on the frame's left edge
    lay_out({figure(Figure::Raised, 64, 64, 400, 300),     // edges on column 9 and row 5
             figure(Figure::Groove, 104, 80, 104, 200)});  // between columns 13 and 14
    EXPECT_EQ(at(13, 6).sides, 0) << "nothing between two words";
    EXPECT_EQ(at(13, 7).sides, kSideDown)
        << "the line goes on below, with no half line into the blank";
    EXPECT_EQ(at(13, 5).sides & kSideDown, 0);
    EXPECT_EQ(at(9, 8).sides, 0) << "nothing on a character";
    EXPECT_EQ(at(9, 7).sides, kSideUp);
    EXPECT_EQ(at(9, 9).sides, kSideDown);
}

TEST_F(Figures, AGrooveOnACellBoundaryTakesTheRowWithoutText) {
    text_at(5, 10, 9);                                     // a date on row 10
    lay_out({figure(Figure::Groove, 31, 144, 607, 144)});  // between rows 9 and 10
    EXPECT_EQ(row(9, 4, 6), U"───");
    EXPECT_EQ(row(10, 4, 6), U"   ");

    text_at(5, 9, 2);  // text on both sides: the groove is left out, not cut into pieces
    lay_out({figure(Figure::Groove, 31, 144, 607, 144)});
    EXPECT_EQ(row(9, 4, 20), std::u32string(17, U' '));
    EXPECT_EQ(row(10, 4, 20), std::u32string(17, U' '));
}

TEST_F(Figures, TwoGroovesAroundOneRowMakeABand) {
    lay_out({figure(Figure::Groove, 39, 80, 599, 80), figure(Figure::Groove, 39, 96, 599, 96)});
    EXPECT_EQ(at(20, 6).tier, 2);
    EXPECT_EQ(at(20, 6).sides, 0);
    EXPECT_EQ(at(20, 5).sides, 0);
    EXPECT_EQ(at(20, 7).sides, 0);
}

TEST_F(Figures, TitleArtShowsItsWordsCentredOnItsUpperRow) {
    lay_out({figure(Figure::Title, 112, 16, 207, 47, 5, "Weekly")});  // columns 15-26
    std::string shown;
    for (int c = 15; c <= 26; ++c) shown += at(c, 2).letter ? at(c, 2).letter : '.';
    EXPECT_EQ(shown, "...Weekly...");
    EXPECT_EQ(at(18, 2).letter_colour, 5);
    EXPECT_EQ(at(18, 3).letter, 0);
    EXPECT_TRUE(at(26, 3).covered) << "the art's pixels are not traced";
}

TEST_F(Figures, FacesLampsAndShadowsAreColour) {
    lay_out({figure(Figure::Face, 273, 94, 429, 114, 15),
             figure(Figure::Lamp, 291, 100, 303, 108, 6),
             figure(Figure::Shadow, 180, 224, 468, 229, 8)});
    EXPECT_EQ(at(40, 7).paper, 15);
    EXPECT_EQ(at(40, 6).paper, -1) << "the face covers only the row its centre lies in";
    EXPECT_EQ(at(38, 7).paper, 6);
    EXPECT_EQ(at(30, 15).paper, 8) << "a thin shadow still darkens the row it lies on";
}

// Pixels inside a frame that no figure drew (the pager's picture) are still traced.
TEST_F(Figures, OnlyTheCellsAFigureDrewOnAreKeptFromTracing) {
    lay_out({figure(Figure::Raised, 15, 44, 623, 388), figure(Figure::Face, 273, 94, 429, 114)});
    EXPECT_TRUE(at(2, 3).covered) << "the frame's corner";
    EXPECT_TRUE(at(40, 25).covered) << "its bottom edge";
    EXPECT_TRUE(at(40, 7).covered) << "the face";
    EXPECT_TRUE(at(34, 6).covered) << "the button's frame just outside its face";
    EXPECT_FALSE(at(20, 15).covered) << "inside the frame, away from everything";
}

TEST_F(Figures, AFrameDrawnLaterStandsOverWhatItEncloses) {
    lay_out(
        {figure(Figure::Face, 273, 158, 429, 178, 0), figure(Figure::Raised, 175, 160, 463, 224)});
    EXPECT_EQ(at(40, 12).tier, 0) << "the dialog box hides the button below";
    lay_out(
        {figure(Figure::Raised, 175, 160, 463, 224), figure(Figure::Face, 273, 158, 429, 178, 0)});
    EXPECT_EQ(at(40, 12).tier, 0) << "outside the face's row";
    EXPECT_EQ(at(40, 11).tier, 1) << "a face drawn over the box shows";
}

// The Quit dialog over the main menu's frame: its edges on rows of its own, clear of the
// frame behind, of its title and of its shadow.
TEST_F(Figures, ADialogOverAFrameIsOneClosedBox) {
    text_at(34, 11, 10);                                 // the title "Quit  mode"
    text_at(19, 11, 3);                                  // the menu's calendar, left of the box
    text_at(40, 10, 6);                                  // a button's label just above it
    lay_out({figure(Figure::Raised, 15, 204, 623, 388),  // the frame behind, top edge on line 13
             figure(Figure::Raised, 175, 160, 463, 224), figure(Figure::Sunken, 177, 162, 461, 222),
             figure(Figure::Sunken, 178, 175, 460, 176),  // the rule under the title
             figure(Figure::Shadow, 463, 165, 468, 229, 8),
             figure(Figure::Shadow, 180, 224, 468, 229, 8)});
    EXPECT_EQ(row(11, 22, 24), U"┌──") << "the corner beside text keeps its arm";
    EXPECT_EQ(row(11, 58, 58), U"┐");
    EXPECT_EQ(row(12, 22, 24) + row(12, 58, 58), U"├──┤") << "the rule joins the edges";
    EXPECT_EQ(row(13, 20, 23) + row(13, 57, 60), U"──│  │ ─") << "the frame behind stops";
    EXPECT_EQ(row(14, 22, 23) + row(14, 58, 58), U"└─┘") << "the bottom edge above the shadow";
    EXPECT_EQ(row(15, 22, 59), std::u32string(38, U' ')) << "the shadow is a clean band";
    EXPECT_EQ(at(31, 13).tier, kTierBox);
    EXPECT_EQ(at(59, 13).paper, 8);
}

// A box opened over a groove hides the text that chose the groove's column: the line stays.
TEST_F(Figures, AGrooveStaysInItsColumnUnderABox) {
    const Drawing groove = figure(Figure::Groove, 119, 60, 119, 372);  // columns 14 | 15
    for (int line = 9; line <= 20; line += 3) text_at(15, line + 1, 1);
    lay_out({groove});
    EXPECT_EQ(at(16, 5).sides, kSideUp | kSideDown);
    text = {};
    text_at(16, 6, 1);  // what shows above the help box prefers the other column
    lay_out({groove, figure(Figure::Raised, 47, 112, 591, 320)});
    EXPECT_EQ(at(16, 23).sides, kSideUp | kSideDown) << "below the box";
    EXPECT_EQ(at(15, 23).sides, 0);
}

TEST_F(Figures, EveryOtherDayIsMarked) {
    lay_out({figure(Figure::Day, 39, 80, 119, 128, 0), figure(Figure::Day, 119, 80, 199, 128, 1)});
    EXPECT_FALSE(at(15, 8).other_day);
    EXPECT_TRUE(at(16, 8).other_day);
    EXPECT_FALSE(at(16, 8).covered) << "a day has no pixels of its own";
}

// Two days' texts side by side: the grid's line between them keeps its blank cell, so that
// they do not read as one; a short line between two words does not.
TEST_F(Figures, AGridLineKeepsTheBlankBetweenTwoDaysTexts) {
    for (int line = 6; line <= 10; ++line) {
        text_at(10, line, 3);
        text_at(14, line, 3);
    }
    lay_out({figure(Figure::Groove, 104, 48, 104, 300)});
    for (int line = 6; line <= 10; ++line)
        EXPECT_EQ(at(13, line).sides, kSideUp | kSideDown) << line;
}

// A week's grid: the line between two days stands in the row above a day's first text, piece
// by piece between the grid's columns, and a piece with text in both its rows is left out.
TEST_F(Figures, AGridLineFindsARowForEachOfItsPieces) {
    text_at(5, 10, 9);  // "11/17 TUE" in the row the line lies on
    text_at(17, 10, 12);
    text_at(41, 10, 9);  // "11/21 SAT"
    text_at(53, 9, 8);   // Friday's last entry and Saturday's first, one above the other
    text_at(53, 10, 8);
    lay_out({figure(Figure::Groove, 31, 144, 607, 144), figure(Figure::Groove, 319, 62, 319, 384),
             figure(Figure::Groove, 127, 62, 127, 384), figure(Figure::Groove, 415, 62, 415, 304)});
    EXPECT_EQ(row(9, 3, 52), U" ────────────┼───────────────────────┼───────────┤");
    EXPECT_EQ(row(9, 53, 60), U"        ");
}

}  // namespace
}  // namespace pc98
