// The DEC special graphics set (designated with ESC ( 0, left with ESC ( B): its letters
// draw lines one cell wide in xterm, mlterm, VTE, tmux and the Linux console whatever width
// they give East Asian ambiguous glyphs, where every box-drawing character U+2500.. would
// take two cells.
#pragma once

namespace pc98 {

// The letter of the set that draws the box-drawing glyph (a heavy or mixed line as the
// light one of its shape); 0 for any other glyph.
char line_set_letter(char32_t glyph);

}  // namespace pc98
