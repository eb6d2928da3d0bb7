// The title lettering: the cell numbers the views use, the cells made from the font, and the
// two colours they are painted in.
#include "title_art.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "gr.h"
#include "machine.h"
#include "unifont.h"

namespace {

struct WordCase {
    const char* letters;
    int first_cell;
    int cells;
};

class TitleWordCells : public ::testing::TestWithParam<WordCase> {};

// The views name their titles by these cell numbers.
TEST_P(TitleWordCells, SitAtTheirPlaceInTheTable) {
    const WordCase& c = GetParam();
    const TitleWord w = title_word(c.letters);
    EXPECT_EQ(w.first_cell, c.first_cell);
    EXPECT_EQ(w.cells, c.cells);
}

INSTANTIATE_TEST_SUITE_P(Words, TitleWordCells,
                         ::testing::Values(WordCase{"VEvivozad", 0, 5}, WordCase{"Schedule", 5, 4},
                                           WordCase{"Calendar", 9, 4}, WordCase{"Search", 13, 3},
                                           WordCase{"Today", 16, 3}, WordCase{"Weekly", 19, 3},
                                           WordCase{"Monthly", 22, 5}, WordCase{"Plan", 27, 2},
                                           WordCase{"Address", 29, 4}, WordCase{"Telephone", 33, 5},
                                           WordCase{"Pocket Bell", 38, 6}, WordCase{"Sched", 0, 0},
                                           WordCase{"", 0, 0}));

bool have_font() {
    return std::filesystem::exists("/usr/share/unifont/unifont.hex");
}

int bits(const std::array<uint8_t, kTitleCellBytes>& plane) {
    int n = 0;
    for (uint8_t b : plane) n += __builtin_popcount(b);
    return n;
}

class TitleArtTest : public ::testing::Test {
  protected:
    void SetUp() override {
        unsetenv("ZK_UNIFONT_DIR");
        pc98::unifont_reset();
        title_art_reset();
        pc98::machine_reset();
    }
    void TearDown() override {
        unsetenv("ZK_UNIFONT_DIR");
        pc98::unifont_reset();
        title_art_reset();
    }
};

TEST_F(TitleArtTest, CellsWithLettersHaveABodyAndASeparateShadow) {
    if (!have_font()) GTEST_SKIP() << "no Unifont installed";
    for (int i = 0; i < title_cell_count(); ++i) {
        const TitleCell& cell = title_cell(i);
        if (i == title_word("Monthly").first_cell + 4) {
            EXPECT_EQ(bits(cell.body) + bits(cell.shadow), 0) << "blank cell " << i;
            continue;
        }
        EXPECT_GT(bits(cell.body), 20) << "cell " << i;
        EXPECT_GT(bits(cell.shadow), 5) << "cell " << i;
        for (int b = 0; b < kTitleCellBytes; ++b) EXPECT_EQ(cell.body[b] & cell.shadow[b], 0);
        // The letters stay in the upper half of the cell, their shadow one row below them.
        for (int b = 18 * 4; b < kTitleCellBytes; ++b) EXPECT_EQ(cell.body[b] | cell.shadow[b], 0);
    }
    // A cell with one letter and a blank keeps its right half empty.
    const TitleCell& y_cell = title_cell(title_word("Today").first_cell + 2);
    for (int row = 0; row < 32; ++row)
        EXPECT_EQ(y_cell.body[row * 4 + 3] | y_cell.shadow[row * 4 + 3], 0);
}

TEST_F(TitleArtTest, TodayIsPaintedInBodyAndShadowColoursAtItsColumns) {
    if (!have_font()) GTEST_SKIP() << "no Unifont installed";
    draw_title_art(15, title_word("Today").first_cell, 2);

    const auto& pixels = pc98::machine().pages[0].pixels;
    int body = 0, shadow = 0, outside = 0;
    for (int y = 0; y < pc98::kHeight; ++y) {
        for (int x = 0; x < pc98::kWidth; ++x) {
            const uint8_t p = pixels[y * pc98::kWidth + x];
            if (p == 0) continue;
            // Byte column 15 starts at x = 112; three cells; pixel row 17 is y = 16.
            const bool inside = x >= 112 && x < 112 + 96 && y >= 16 && y < 48;
            if (!inside) ++outside;
            if (p == 5) ++body;
            if (p == 8) ++shadow;
        }
    }
    EXPECT_GT(body, 0);
    EXPECT_GT(shadow, 0);
    EXPECT_EQ(outside, 0);
}

TEST_F(TitleArtTest, MenuColoursAndRowAreThoseAsked) {
    if (!have_font()) GTEST_SKIP() << "no Unifont installed";
    draw_title_cells(37, 49, title_word("Schedule").first_cell, 3, 3, 4);
    const auto& pixels = pc98::machine().pages[0].pixels;
    int first_row = -1, colours[16] = {};
    for (int i = 0; i < pc98::kWidth * pc98::kHeight; ++i) {
        if (pixels[i] == 0) continue;
        if (first_row < 0) first_row = i / pc98::kWidth;
        ++colours[pixels[i]];
        EXPECT_GE(i % pc98::kWidth, 288);
        EXPECT_LT(i % pc98::kWidth, 288 + 128);
    }
    EXPECT_GE(first_row, 48);
    EXPECT_GT(colours[3], 0);
    EXPECT_GT(colours[4], 0);
    for (int c = 0; c < 16; ++c) {
        if (c == 3 || c == 4) continue;
        EXPECT_EQ(colours[c], 0) << "colour " << c;
    }
}

TEST_F(TitleArtTest, WithoutAFontTheCellsAreEmptyAndNothingIsPainted) {
    setenv("ZK_UNIFONT_DIR", "/nonexistent-zk-font", 1);
    pc98::unifont_reset();
    title_art_reset();
    draw_title_art(15, 0, 28);
    draw_title_cells(1, 1, 40, 10, 5, 8);  // past the table's end
    for (uint8_t p : pc98::machine().pages[0].pixels) ASSERT_EQ(p, 0);
    EXPECT_EQ(bits(title_cell(5).body), 0);
}

}  // namespace
