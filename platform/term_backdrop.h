// What a terminal cell can show of the graphics plane under it. The PC-98 draws text without
// a background: the glyph's pixels take the text colour, the rest show the graphics. A
// terminal cell has one background, so a cell takes the dominant colour of its 8 x 16 pixels,
// and a blank cell through which one of the 1-pixel frame lines runs shows that line as a
// box-drawing or block character.
#pragma once

#include <array>

#include "machine.h"

namespace pc98 {

struct Backdrop {
    int paper = 0;       // palette index of the dominant colour
    char32_t glyph = 0;  // a line or block standing for the other pixels, 0 for none
    int ink = 0;         // its palette index
};

// The backdrop of the cell at (column, line), both 0-based; with wants_glyph false only the
// paper colour is worked out.
Backdrop classify(const GraphicsPage& page, int column, int line, bool wants_glyph);

// The backdrops of every cell of the shown page. Working one out reads its 128 pixels, so a
// refresh forgets only the cells whose pixels changed since the last one (a screen where only
// text changes costs one comparison of the page), and a cell is worked out when it is asked
// for: most cells lie under text or a figure and need only their paper. The answers are those
// of the page given to the last refresh, which must not change until the next one.
class BackdropCache {
  public:
    void refresh(const GraphicsPage& page);
    int paper(int column, int line);
    // The paper with the line or block glyph traced from the pixels.
    const Backdrop& traced(int column, int line);

  private:
    enum class Known : uint8_t { kNothing, kPaper, kAll };
    Backdrop& known(int column, int line, Known wanted);

    const GraphicsPage* page_ = nullptr;
    std::array<uint8_t, kWidth * kHeight> copy_{};
    std::array<Known, kCells> known_{};
    std::array<Backdrop, kCells> cells_{};
};

}  // namespace pc98
