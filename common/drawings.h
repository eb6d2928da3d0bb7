// The figures noted beside the pixels of the graphics page being drawn on (machine.h says
// why). They follow the pixels: what paints over a figure, clears or restores its area
// removes or brings back the figure with it.
#pragma once

#include <string_view>
#include <vector>

#include "machine.h"

struct PixelRect {
    int x1, y1, x2, y2;  // inclusive, in any order
};

// Notes a figure on the drawn page. A figure of the same kind at the same place replaces
// the older one, so a button drawn pressed and released again stays one figure.
void drawing_note(pc98::Figure figure, PixelRect at, int colour = 0, std::string_view words = {});

// Removes the drawn page's figures that lie wholly inside the rectangle.
void drawings_erase_inside(PixelRect area);

// The drawn page's figures that lie wholly inside the rectangle.
std::vector<pc98::Drawing> drawings_inside(PixelRect area);

// Puts figures back on the drawn page after what lies inside their area was erased.
void drawings_put_back(PixelRect area, const std::vector<pc98::Drawing>& saved);
