// The big outlined title lettering: cells of 32 x 32 pixels holding two letters each, as a
// body plane and a shadow plane, painted on the graphics plane.
#pragma once

#include <array>
#include <cstdint>

constexpr int kTitleCellBytes = 128;  // 32 rows of 4 bytes, leftmost pixel in bit 7

struct TitleCell {
    std::array<uint8_t, kTitleCellBytes> body{};
    std::array<uint8_t, kTitleCellBytes> shadow{};
};

// A word of the table: its cells first_cell .. first_cell + cells - 1.
struct TitleWord {
    int first_cell = 0;
    int cells = 0;
};

// The word spelt by the letters, e.g. "Schedule" or "Pocket Bell"; {0, 0} when the table
// does not hold it. The schedule manager's cells come first, numbered 0-28; the address
// program's words follow.
TitleWord title_word(const char* letters);

// The number of cells in the table, and one of them (an empty cell for an index outside it).
int title_cell_count();
const TitleCell& title_cell(int index);

// Cells first_cell .. first_cell + last_offset, cell k at byte column column + 4k and the
// given pixel row (both counted from 1): the body in body_colour, then the shadow over it.
void draw_title_cells(int column, int pixel_row, int first_cell, int last_offset, int body_colour,
                      int shadow_colour);

// The view titles: the same at pixel row 17, body in colour 5 and shadow in colour 8.
void draw_title_art(int column, int first_cell, int last_offset);

// Forgets the cells made from the font, so that the next use makes them again (tests).
void title_art_reset();
