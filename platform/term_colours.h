// The terminal's colours for the machine's: per colour depth, an ink and a paper that keep
// each cell's meaning and can be read (WCAG contrast, measured with xterm's default
// colours): at least 4.5:1 in eight colours, 3:1 with 256 colours and truecolor. Without
// colour (NO_COLOR), text colours become bold and underline.
#pragma once

#include <cstdint>
#include <string>

#include "term_cells.h"

namespace pc98 {

// Basic8: eight papers, and inks in the bright set too (SGR 90-97, which xterm and its kin
// have even where their terminfo lists eight colours).
enum class ColourMode { Truecolor, Palette256, Basic8, Monochrome };

// NO_COLOR set and not empty: Monochrome; COLORTERM=truecolor or 24bit: Truecolor; TERM
// containing "256color": Palette256; else Basic8.
ColourMode colour_mode_from_environment();
// For the debug log: "truecolor", "256", "8", "monochrome".
const char* colour_mode_name(ColourMode mode);

void append_number(std::string& out, int n);

// A colour as the terminal is told it: an entry of its table (0-7 the ANSI colours, 8-15
// their bright forms, 16-255 xterm's colour cube and grey ramp) or red, green and blue.
struct TermColour {
    int index = -1;  // -1: r, g, b
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const TermColour&) const = default;
};

struct TermPen {
    TermColour ink, paper;
};

// What a cell's colours stand for beyond themselves.
struct PenUse {
    bool picture = false;   // the ink draws lines or blocks: kept as it is, not made legible
    bool selected = false;  // the paper is a selected face: the highlight bar, a pressed field
};

// The ink and paper the terminal is sent for a cell's ink and paper (not in Monochrome).
TermPen terminal_pen(ColourMode mode, const Colour& ink, const Colour& paper, PenUse use);

// Appends the SGR parameters of the colour as ink or paper.
void append_colour(std::string& out, const TermColour& c, bool background);

// The flags that stand for a text colour where no colour is shown: the red of Sundays and
// holidays and the green of personal holidays bold and underlined, the cyan of Saturdays
// (and of headings) and blue underlined, the yellow of personal events and magenta bold.
uint8_t monochrome_flags(const Colour& ink);

// Glyphs that draw lines or a picture (box drawing, block elements) rather than text.
bool is_picture_glyph(char32_t glyph);

}  // namespace pc98
