/*
 * Checks the text screen routines by calling them and then reading characters and attributes back
 * from the text memory of the simulated machine. The fixture's cell() and attr() count columns and
 * lines from 1, like the routines themselves. Each test starts with a reset of the program state
 * and ends with a restore, because there is a single slot for a saved rectangle and a test may
 * leave it filled. Tests that must prove a cell was left alone first fill the screen with markers.
 */
#include "txt.h"

#include <gtest/gtest.h>

#include "config.h"
#include "machine.h"
#include "program_state.h"
#include "support/screen_cells.h"

namespace {

class TxtTest : public testing::Test {
  protected:
    void SetUp() override { program_state_reset(); }
    // With nothing saved this changes nothing, so it can follow every test.
    void TearDown() override { txt_restore(); }

    static uint16_t cell(int column, int line) {
        return char_word(pc98::machine().text, column, line);
    }
    static uint8_t attr(int column, int line) {
        return attr_at(pc98::machine().text, column, line);
    }
    // Every cell gets a marker character and attribute, so that untouched cells show.
    static void fill_screen() {
        // The characters run from '0' to 'o' and start again after 64 cells. The attributes are
        // odd, so none of them is 0.
        for (int i = 0; i < pc98::kCells; ++i) {
            pc98::machine().text.chars[static_cast<size_t>(i)] =
                static_cast<uint16_t>('0' + i % 64);
            pc98::machine().text.attrs[static_cast<size_t>(i)] = static_cast<uint8_t>(i | 1);
        }
    }
};

TEST_F(TxtTest, KanjiFillsTwoCellsWithItsJisRowAndColumn) {
    struct Case {
        const char* text;
        uint16_t left;
    };
    // The low byte is the JIS row less 20h and the high byte is the JIS column: 3021 gives row 10h
    // and column 21h, so 2110h. The right half is the same word with its top bit set.
    const Case cases[] = {
        {"\x81\x40", 0x2101},  // JIS 2121, odd row
        {"\x88\x9F", 0x2110},  // JIS 3021, even row from a second byte of 9Fh
        {"\x88\x7E", 0x5F0F},  // JIS 2F5F
        {"\x88\x80", 0x600F},  // JIS 2F60, second byte above 7Fh
        {"\xE0\x40", 0x213F},  // JIS 5F21, lead byte above A0h
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        pc98::machine_reset();
        txt_put(5, 2, c.text);
        EXPECT_EQ(cell(5, 2), c.left);
        EXPECT_EQ(cell(6, 2), c.left | 0x8000);
        EXPECT_EQ(cell(7, 2), pc98::kBlankCell);
    }
}

TEST_F(TxtTest, StringBytesMapToCells) {
    struct Case {
        const char* text;
        uint16_t cells[4];
    };
    // Cells start as 'x', so a skipped cell can be told from one written as a space. In the first
    // case 82h skips a cell and 20h is then written as a space of its own.
    constexpr uint16_t kOld = 'x';
    const Case cases[] = {
        {"\x41\x82\x20\x42", {'A', kOld, ' ', 'B'}},  // bad second byte skips one cell
        {"AB\x88", {'A', 'B', kOld, kOld}},           // a lone lead byte at the end is dropped
        {"\x85\x40"
         "C",
         {0x2109, 'C', kOld, kOld}},                 // JIS row 29h takes one cell
        {"\xB1\xDF\x5C", {0xB1, 0xDF, 0x5C, kOld}},  // half-width katakana and 5Ch are bytes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        pc98::machine().text.chars.fill(kOld);
        txt_put(1, 3, c.text);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(cell(1 + i, 3), c.cells[i]) << "cell " << i;
    }
}

TEST_F(TxtTest, PrintColoursItsRangeOnItsLineOnly) {
    EXPECT_EQ(txt_print(75, 5, kYellow, "0123456789", kReverse), 10);
    EXPECT_EQ(cell(80, 5), '5');
    EXPECT_EQ(cell(1, 6), '6');
    EXPECT_EQ(cell(4, 6), '9');
    const uint8_t yellow_reverse = txt_attr_byte(kYellow, kReverse);
    for (int column = 75; column <= 80; ++column) EXPECT_EQ(attr(column, 5), yellow_reverse);
    EXPECT_EQ(attr(74, 5), pc98::kAttrDefault);
    EXPECT_EQ(attr(1, 6), pc98::kAttrDefault);

    int colour = -1, effect = -1;
    txt_attr_get(76, 5, colour, effect);
    EXPECT_EQ(colour, kYellow);
    EXPECT_EQ(effect, kReverse);
}

TEST_F(TxtTest, PrintOfEmptyStringColoursTheCellBeforeAndAt) {
    const uint8_t red = txt_attr_byte(kRed, kNoEffect);
    EXPECT_EQ(txt_print(10, 4, kRed, "", kNoEffect), 0);
    EXPECT_EQ(attr(9, 4), red);
    EXPECT_EQ(attr(10, 4), red);
    EXPECT_EQ(attr(11, 4), pc98::kAttrDefault);
    EXPECT_EQ(attr(8, 4), pc98::kAttrDefault);

    txt_print(1, 8, kRed, "", kNoEffect);
    EXPECT_EQ(attr(1, 8), red);
    EXPECT_EQ(attr(80, 7), pc98::kAttrDefault);
}

TEST_F(TxtTest, WritingAtTheEndOfTheScreenStopsThere) {
    txt_put(79, 25, "ABCD\x88\x9F");
    EXPECT_EQ(cell(79, 25), 'A');
    EXPECT_EQ(cell(80, 25), 'B');
    // Only the left half fits into the last cell; the right half is dropped.
    txt_print(80, 25, kRed, "\x88\x9F", kNoEffect);
    EXPECT_EQ(cell(80, 25), 0x2110);
    txt_clear(70, 20, 200, 40);
    EXPECT_EQ(cell(80, 25), pc98::kBlankCell);
}

TEST_F(TxtTest, RectanglesAreOrderedAndZeroReadsAsOne) {
    fill_screen();
    txt_clear(0, 0, 0, 0);
    EXPECT_EQ(cell(1, 1), pc98::kBlankCell);
    EXPECT_EQ(attr(1, 1), pc98::kAttrDefault);
    EXPECT_NE(cell(2, 1), pc98::kBlankCell);
    EXPECT_NE(cell(1, 2), pc98::kBlankCell);

    fill_screen();
    // Both corners are given in reverse, and the copy is compared with the same calls in normal
    // order on the same markers.
    txt_clear(59, 15, 22, 11);
    txt_attr(30, 14, 5, 2, kGreen, kUnderline);
    const pc98::TextVram reversed = pc98::machine().text;
    fill_screen();
    txt_clear(22, 11, 59, 15);
    txt_attr(5, 2, 30, 14, kGreen, kUnderline);
    EXPECT_EQ(pc98::machine().text.chars, reversed.chars);
    EXPECT_EQ(pc98::machine().text.attrs, reversed.attrs);
}

TEST_F(TxtTest, SaveAndRestoreGiveBackTheRectangle) {
    fill_screen();
    const pc98::TextVram before = pc98::machine().text;
    ASSERT_NE(txt_save(60, 20, 7, 10), 0);
    EXPECT_EQ(txt_save(1, 1, 2, 2), 0) << "the slot is busy";
    txt_clear(1, 1, 80, 25);
    txt_print(7, 10, kRed, "\x88\x9F overwritten", kReverse);
    txt_restore();
    for (int line = 1; line <= pc98::kLines; ++line) {
        for (int column = 1; column <= pc98::kColumns; ++column) {
            // The corners were saved in reverse order. Inside them the old content returns, over
            // the printed text too; outside, the cleared screen must stay.
            const bool inside = column >= 7 && column <= 60 && line >= 10 && line <= 20;
            const size_t i = static_cast<size_t>(pc98::cell_index(column, line));
            EXPECT_EQ(cell(column, line), inside ? before.chars[i] : pc98::kBlankCell);
            EXPECT_EQ(attr(column, line), inside ? before.attrs[i] : pc98::kAttrDefault);
        }
    }

    const pc98::TextVram after = pc98::machine().text;
    txt_restore();  // the slot is empty now
    EXPECT_EQ(pc98::machine().text.chars, after.chars);
    EXPECT_NE(txt_save(1, 1, 80, 25), 0);
}

}  // namespace
