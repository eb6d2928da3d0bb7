// What the figures noted on a graphics page (machine.h) put on the terminal's cells: the
// background tier of panels and faces, the colour of lamps and shadows, one single line per
// frame, and the words of title lettering. Lines keep off text: never over a character,
// never in the blank between two characters of a row.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "machine.h"

namespace pc98 {

// Line sides of a cell: the directions a line leaves it through.
constexpr uint8_t kSideLeft = 1, kSideRight = 2, kSideUp = 4, kSideDown = 8;

// How much a cell's grey stands apart from the paper.
enum Tier : int8_t {
    kTierPressed = -1,  // a pressed face: darker
    kTierPlain = 0,
    kTierPanel = 1,  // a panel or released face
    kTierBand = 2,   // a band on a panel
    kTierBox = 3,    // a dialog box standing over the screen
};

struct FigureCell {
    bool covered = false;  // some figure lies over the cell: its pixels are not traced
    int paper = -1;        // palette index of a face, lamp or shadow; -1: the pixels' colour
    int tier = kTierPlain;
    bool other_day = false;  // a day beside one of the plain shade: a shade apart from it
    uint8_t sides = 0;
    char letter = 0;  // a letter of title lettering
    int letter_colour = 0;
};

struct GroovePlace {
    Drawing groove;
    int column;
};

struct FigureCells {
    std::array<FigureCell, kCells> cells{};
    // Where each vertical groove's line went while nothing stood over it: a box opened over
    // the groove later hides text that chose the column, and the line must not move.
    std::vector<GroovePlace> groove_places;

    FigureCell& operator[](std::size_t i) { return cells[i]; }
    const FigureCell& operator[](std::size_t i) const { return cells[i]; }
};

// text[i] is true when cell i shows a character. out keeps the places of grooves from one
// lay-out to the next.
void lay_out_figures(const std::vector<Drawing>& drawings, const std::array<bool, kCells>& text,
                     FigureCells& out);

// The single-line box glyph for a cell's sides; a line's end is drawn whole.
char32_t line_glyph(uint8_t sides);

}  // namespace pc98
