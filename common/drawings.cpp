/*
 * Keeps the list of figures that belongs to the machine's drawn page at the moment of each call.
 * Callers' rectangles have their corners put in order first, so the containment test can compare
 * edges directly, and a figure that only partly overlaps an area is left alone. drawings_inside
 * and drawings_put_back work as a pair around something painted over an area, with the same page
 * drawn on both times.
 */
#include "drawings.h"

#include <algorithm>

namespace {

std::vector<pc98::Drawing>& drawn() {
    pc98::Machine& m = pc98::machine();
    return m.pages[static_cast<size_t>(m.drawn_page)].drawings;
}

// Corners 9, 8, 1, 2 become 1, 2, 9, 8.
PixelRect ordered(PixelRect r) {
    return {std::min(r.x1, r.x2), std::min(r.y1, r.y2), std::max(r.x1, r.x2), std::max(r.y1, r.y2)};
}

bool inside(const pc98::Drawing& d, PixelRect r) {
    return d.x1 >= r.x1 && d.x2 <= r.x2 && d.y1 >= r.y1 && d.y2 <= r.y2;
}

// The frames of one place count as one kind: a button pressed is the same button released.
bool same_kind(pc98::Figure a, pc98::Figure b) {
    // Relies on the order of the enum: every figure up to Pressed counts as a frame.
    auto frame = [](pc98::Figure f) { return f <= pc98::Figure::Pressed; };
    return a == b || (frame(a) && frame(b));
}

}  // namespace

void drawing_note(pc98::Figure figure, PixelRect at, int colour, std::string_view words) {
    const PixelRect r = ordered(at);
    pc98::Drawing d;
    d.figure = figure;
    d.x1 = static_cast<int16_t>(r.x1);
    d.y1 = static_cast<int16_t>(r.y1);
    d.x2 = static_cast<int16_t>(r.x2);
    d.y2 = static_cast<int16_t>(r.y2);
    d.colour = static_cast<uint8_t>(colour);
    // Words longer than the array are cut to its size.
    std::copy_n(words.begin(), std::min(words.size(), d.words.size()), d.words.begin());
    // The older figure is erased, not overwritten, so its replacement moves to the end of the
    // list.
    std::erase_if(drawn(), [&](const pc98::Drawing& old) {
        return same_kind(old.figure, figure) && old.x1 == d.x1 && old.y1 == d.y1 &&
               old.x2 == d.x2 && old.y2 == d.y2;
    });
    drawn().push_back(d);
}

void drawings_erase_inside(PixelRect area) {
    const PixelRect r = ordered(area);
    std::erase_if(drawn(), [&](const pc98::Drawing& d) { return inside(d, r); });
}

std::vector<pc98::Drawing> drawings_inside(PixelRect area) {
    const PixelRect r = ordered(area);
    std::vector<pc98::Drawing> found;
    std::copy_if(drawn().begin(), drawn().end(), std::back_inserter(found),
                 [&](const pc98::Drawing& d) { return inside(d, r); });
    return found;
}

void drawings_put_back(PixelRect area, const std::vector<pc98::Drawing>& saved) {
    // Erasing first keeps a saved figure that is still listed from appearing twice.
    drawings_erase_inside(area);
    drawn().insert(drawn().end(), saved.begin(), saved.end());
}
