// The terminal cells of one render: the glyph, colours, SGR flags and width of each of the
// 80 x 25 cells, from text VRAM and from the figures the console library noted on the shown
// graphics page (term_figures); only pixels drawn without one are traced (term_backdrop).
#pragma once

#include <array>
#include <cstdint>

#include "east_asian_width.h"
#include "machine.h"
#include "term_backdrop.h"
#include "term_figures.h"

namespace pc98 {

struct Colour {
    enum Kind : uint8_t { Any, Text, Graphics };  // Any: a plain blank, where ink shows nowhere
    Kind kind = Any;
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Colour&) const = default;
};

constexpr uint8_t kSgrBlink = 1;
constexpr uint8_t kSgrReverse = 2;
constexpr uint8_t kSgrUnderline = 4;
constexpr uint8_t kSgrBold = 8;

struct Cell {
    char32_t glyph = U' ';
    uint8_t width = 1;  // 2: left half of a double-width glyph, 0: its right half
    uint8_t sgr = 0;
    Colour fg, bg;
    bool operator==(const Cell&) const = default;
};

using Frame = std::array<Cell, kCells>;

// How one-cell lines are drawn: as box-drawing glyphs where ambiguous glyphs are narrow; in
// the DEC line set where they are wide; in ASCII where the terminal draws that set wide too.
enum class LineGlyphs { BoxDrawing, LineSet, Ascii };

struct FrameInputs {
    const Machine& m;
    BackdropCache& backdrops;
    FigureCells& figures;
    LineGlyphs lines;
    bool monochrome;
    std::array<bool, kLines>& text_rows;  // out: the rows that hold text
};

// Builds the cells of the machine as the terminal is to show them.
void build_frame(const FrameInputs& in, Frame& frame);

// Glyphs whose width every terminal agrees on: wide CJK ideographs, kana, CJK punctuation
// and full-width forms; narrow half-width katakana; and ambiguous-width glyphs in the width
// the terminal said it draws them. Any other non-ASCII glyph is followed by an explicit
// cursor move, so that a terminal disagreeing on its width cannot shift the line.
bool width_is_certain(char32_t c, int width, AmbiguousWidth ambiguous);

}  // namespace pc98
