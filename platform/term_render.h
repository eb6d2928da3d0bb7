// Turns the machine's text and graphics into terminal output: the difference from what the
// terminal shows now, with as few bytes as it allows.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "east_asian_width.h"
#include "machine.h"
#include "term_colours.h"

namespace pc98 {

class TermRenderer {
  public:
    explicit TermRenderer(ColourMode mode);

    // The terminal's size; the next render draws everything anew.
    void resize(int columns, int lines);

    // The terminal's contents are unknown (after a child program): redraw everything next.
    void invalidate();

    // How the terminal draws East Asian ambiguous-width characters (Unanswered until told),
    // and whether it draws the DEC line set one cell wide all the same: then lines go in that
    // set where ambiguous glyphs are wide, else in ASCII.
    void set_ambiguous_width(AmbiguousWidth width, bool line_set_narrow = true);

    // Appends to out the bytes that bring the terminal from what it shows to m. A terminal
    // of 80 x 24 shows a screen whose line 1 or 25 holds no text without that line; one too
    // small for the screen gets a one-line request to enlarge it instead.
    void render(const Machine& m, std::string& out);

    // The request to enlarge is up (or the terminal is too small for any screen): no key
    // may act on the screen the user cannot see.
    bool asks_for_room() const;

  private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

}  // namespace pc98
