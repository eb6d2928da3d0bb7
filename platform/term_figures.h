// What the figures noted on a graphics page (machine.h) put on the terminal's cells: the
// background tier of panels and faces, the colour of lamps and shadows, one single line per
// frame, and the words of title lettering. Lines keep off text: never over a character,
// never in the blank between two characters of a row.
#pragma once

#include <array>
#include <vector>

#include "machine.h"

namespace pc98 {

// Line sides of a cell: the directions a line leaves it through.
constexpr uint8_t kSideLeft = 1, kSideRight = 2, kSideUp = 4, kSideDown = 8;

struct FigureCell {
    bool covered = false;  // some figure lies over the cell: its pixels are not traced
    int paper = -1;        // palette index of a face, lamp or shadow; -1: the pixels' colour
    int tier = 0;  // lighter greys: 1 a panel or released face, 2 a band on a panel; -1 pressed
    uint8_t sides = 0;
    char letter = 0;  // a letter of title lettering
    int letter_colour = 0;
};

using FigureCells = std::array<FigureCell, kCells>;

// text[i] is true when cell i shows a character.
void lay_out_figures(const std::vector<Drawing>& drawings, const std::array<bool, kCells>& text,
                     FigureCells& out);

// The single-line box glyph for a cell's sides; a line's end is drawn whole.
char32_t line_glyph(uint8_t sides);

}  // namespace pc98
