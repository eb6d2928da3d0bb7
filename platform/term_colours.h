// Colours as SGR parameters: exact, from the 256-colour table, or from the eight ANSI
// colours, as the terminal can show them.
#pragma once

#include <string>

#include "term_cells.h"

namespace pc98 {

enum class ColourMode { Truecolor, Palette256, Basic8, Monochrome };

// NO_COLOR set and not empty: Monochrome; COLORTERM=truecolor or 24bit: Truecolor; TERM
// containing "256color": Palette256; else Basic8.
ColourMode colour_mode_from_environment();

void append_number(std::string& out, int n);

// Appends the SGR parameters of the colour as ink or paper (not in Monochrome).
void append_colour(std::string& out, ColourMode mode, const Colour& c, bool background);

// The SGR code of an ink on a paper in eight colours.
int basic8_ink(const Colour& ink, const Colour& paper);

}  // namespace pc98
