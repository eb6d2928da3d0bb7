#include "machine.h"

namespace pc98 {
namespace {

Machine g_machine;

}  // namespace

Machine& machine() {
    return g_machine;
}

void machine_reset() {
    Machine& m = g_machine;
    m.text.chars.fill(kBlankCell);
    m.text.attrs.fill(kAttrDefault);
    for (GraphicsPage& p : m.pages) {
        p.pixels.fill(0);
        p.drawings.clear();
    }
    m.palette.fill(PaletteEntry{});
    m.shown_page = 0;
    m.drawn_page = 0;
    m.graphics_on = true;
    m.text_on = true;
    m.fkey_line = false;
    m.cursor = Cursor{};
    m.keys.clear();
    m.shift = 0;
    m.last_scan = 0;
    m.last_pasted = false;
    m.text_input = false;
    m.clock_shown = false;
}

void machine_push_key(uint8_t scan, uint8_t ch, bool pasted) {
    g_machine.keys.push_back({scan, ch, pasted});
}

}  // namespace pc98
