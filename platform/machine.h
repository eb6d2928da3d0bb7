// The machine the console library drives: the PC-98 text and graphics memory, the palette,
// the keyboard queue and the cursor, as plain data. Front ends show this model; nothing in
// it talks to the host (machine_wait.h is where the program waits on it).
//
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <vector>

namespace pc98 {

constexpr int kColumns = 80;
constexpr int kLines = 25;
constexpr int kCells = kColumns * kLines;
constexpr int kWidth = 640;
constexpr int kHeight = 400;
constexpr int kPages = 2;

// Attribute bits of a text cell.
constexpr uint8_t kAttrVisible = 0x01;
constexpr uint8_t kAttrBlink = 0x02;
constexpr uint8_t kAttrReverse = 0x04;
constexpr uint8_t kAttrUnderline = 0x08;
constexpr uint8_t kAttrVerticalLine = 0x10;
constexpr uint8_t kAttrDefault = 0xE1;  // white, visible

// Character word of a blank cell.
constexpr uint16_t kBlankCell = 0x0020;

// Text VRAM: one character word and one attribute byte per cell, line after line.
// A double-width character fills two cells: the left word holds (JIS row - 20h) in the low
// byte and the JIS column in the high byte, the right word the same with bit 7 of the high
// byte set. Single bytes are stored in the low byte with 00h above.
struct TextVram {
    std::array<uint16_t, kCells> chars;
    std::array<uint8_t, kCells> attrs;
};

inline int cell_index(int column, int line) {
    return (line - 1) * kColumns + (column - 1);
}

// What one drawing call of the console library meant. A front end without pixels (the
// terminal) cannot tell a bevel from two lines, or title lettering from junk, by looking at
// the pixels; the console library therefore notes each figure beside them.
enum class Figure : uint8_t {
    Panel,    // a framed box that holds text
    Raised,   // the edge of a raised area
    Sunken,   // the edge of a sunken area
    Pressed,  // the frame of a pressed button
    Groove,   // a dividing line
    Face,     // a button's face, in colour
    Lamp,     // a button's lamp, in colour
    Shadow,   // the shadow a dialog box casts
    Title,    // outlined title lettering, in colour, spelling words
    Day,      // no pixels: the area of one day of a calendar, colour 1 on every other day
};

constexpr int kDrawingWords = 16;

struct Drawing {
    Figure figure = Figure::Panel;
    int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // pixels, inclusive, x1 <= x2 and y1 <= y2
    uint8_t colour = 0;
    std::array<char, kDrawingWords> words{};  // title letters, a blank for an empty half
    bool operator==(const Drawing&) const = default;
};

// One page of graphics memory: a palette index 0-15 per pixel, and the figures drawn on it
// that are still to be seen, oldest first.
struct GraphicsPage {
    std::array<uint8_t, kWidth * kHeight> pixels;
    std::vector<Drawing> drawings;
};

// Palette levels 0-15 per component.
struct PaletteEntry {
    uint8_t red = 0, green = 0, blue = 0;
    bool operator==(const PaletteEntry&) const = default;
};

// Shift state byte bits.
constexpr uint8_t kShiftShift = 0x01;
constexpr uint8_t kShiftCaps = 0x02;
constexpr uint8_t kShiftKana = 0x04;
constexpr uint8_t kShiftGrph = 0x08;
constexpr uint8_t kShiftCtrl = 0x10;

// One key press: the PC-98 scan code and the character byte produced for it. A byte of text
// pasted into the terminal is marked: it is for text fields only, never a key to act on.
struct KeyEvent {
    uint8_t scan = 0;
    uint8_t ch = 0;
    bool pasted = false;
};

enum class CursorForm : uint8_t { Block, Underline };

struct Cursor {
    bool shown = false;
    int column = 1;  // 1-80
    int line = 1;    // 1-25
    CursorForm form = CursorForm::Block;
};

struct Machine {
    TextVram text;
    std::array<GraphicsPage, kPages> pages;
    std::array<PaletteEntry, 16> palette;
    int shown_page = 0;
    int drawn_page = 0;
    bool graphics_on = true;
    bool text_on = true;
    bool fkey_line = false;  // the function-key guide line (nothing to show off the PC-98)
    Cursor cursor;

    std::deque<KeyEvent> keys;  // what the keyboard delivered and nobody has taken yet
    uint8_t shift = 0;          // current shift state byte
    uint8_t last_scan = 0;      // scan code of the last key event taken from the queue
    bool last_pasted = false;   // the last key event taken was pasted text
    bool text_input = false;    // the input method is on (a text field is being typed into)
    // The time of day was read for the screen since the last wait: that wait wakes when the
    // second turns over, and clears it, so a clock that is no longer redrawn stops the tick.
    bool clock_shown = false;
};

// The one machine of the program.
Machine& machine();

// Back to the state after power-on: blank text in E1h, black pages, page 0 shown and drawn,
// empty key queue. Tests start from here.
void machine_reset();

// Queue a key as the keyboard would deliver it, or a byte of pasted text (front ends and
// tests).
void machine_push_key(uint8_t scan, uint8_t ch, bool pasted = false);

}  // namespace pc98
