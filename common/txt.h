// The text screen: 80 x 25 cells of Shift-JIS text with an attribute byte each, the cursor,
// the save slot that keeps what lies under a dialog box.
#pragma once

#include <cstdint>

constexpr int kTextColumns = 80;

// Colours of text (bit 0 blue, bit 1 red, bit 2 green).
enum : int {
    kBlack = 0,
    kBlue = 1,
    kRed = 2,
    kMagenta = 3,
    kGreen = 4,
    kCyan = 5,
    kYellow = 6,
    kWhite = 7
};
// Effects, added together.
enum : int { kNoEffect = 0, kBlink = 2, kReverse = 4, kUnderline = 8, kVerticalLine = 16 };

// Attribute byte of a colour and effect.
inline uint8_t txt_attr_byte(int colour, int effect) {
    return static_cast<uint8_t>(colour * 32 + effect + 1);
}

void txt_put(int column, int line, const char* text);
int txt_print(int column, int line, int colour, const char* text, int effect);
void txt_clear(int column1, int line1, int column2, int line2);
void txt_attr(int column1, int line1, int column2, int line2, int colour, int effect);
void txt_attr_get(int column, int line, int& colour, int& effect);

void cursor_show(int on);
void cursor_move(int column, int line);
void fkey_line_show(int on);
void screen_force_25();
void screen_restore_lines();

int txt_save(int column1, int line1, int column2, int line2);
void txt_restore();
// Frees the save slot without putting it back, as a program starts with it.
void txt_slot_reset();
