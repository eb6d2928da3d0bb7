// The PC-98 text layer has no background: the pixels of a glyph take the text colour and the
// others show the graphics plane; reverse cuts the glyph out of a cell filled with the colour
// (as DOSBox-X and Neko Project II draw it). Each cell is drawn from its own character word,
// the two halves of a double-width character alike, so each half keeps its own attribute
// and a half whose partner was overwritten still shows its part of the glyph.
#include "raster.h"

#include <algorithm>

#include "encoding.h"
#include "unifont.h"

namespace pc98 {
namespace {

constexpr int kCellWidth = 8;
constexpr int kCellHeight = 16;

// What one cell shows of its character: a row of 8 pixels per byte, the leftmost in bit 7.
using CellBits = std::array<uint8_t, kCellHeight>;

// The cell pictures of the character words seen so far, decoded once from the font.
struct CellCache {
    std::vector<CellBits> bits;  // by character word
    std::vector<bool> known;
};

CellCache& cell_cache() {
    static CellCache cache;
    return cache;
}

struct Rgb {
    uint8_t red, green, blue;
};

// Text colour bits 5-7 of the attribute: bit 5 blue, bit 6 red, bit 7 green, each full on.
constexpr std::array<Rgb, 8> kTextColours = {{{0, 0, 0},
                                              {0, 0, 255},
                                              {255, 0, 0},
                                              {255, 0, 255},
                                              {0, 255, 0},
                                              {0, 255, 255},
                                              {255, 255, 0},
                                              {255, 255, 255}}};

// A character of one cell shows the left 8 pixels of its glyph (Unifont draws every
// one-cell character of the PC-98 at 8 x 16).
CellBits one_cell(const Glyph& g) {
    CellBits out;
    for (int r = 0; r < kCellHeight; ++r) out[r] = static_cast<uint8_t>(g.rows[r] >> 8);
    return out;
}

// One half of a character over two cells; a glyph the font has only at 8 x 16 is centred.
CellBits half_of_two_cells(const Glyph& g, bool right) {
    CellBits out;
    int shift_to_centre = g.width == 8 ? 4 : 0;
    for (int r = 0; r < kCellHeight; ++r) {
        uint16_t row = static_cast<uint16_t>(g.rows[r] >> shift_to_centre);
        out[r] = static_cast<uint8_t>(right ? row & 0xFF : row >> 8);
    }
    return out;
}

// The ruled lines of JIS row 28h (─ │ ┌ ┐ ...) fill two cells, but the font has them at
// 8 x 16 only: centred, a run of ─ would be a dashed line and no box would close. Strokes
// that reach the glyph's left or right edge are carried on to the edge of the two cells, so
// that lines and boxes join, as on the PC-98, whose font drew them 16 pixels wide.
constexpr int kRuledLineRow = 0x28;

Glyph ruled_line_across_two_cells(const Glyph& g) {
    Glyph out;
    out.width = 16;
    for (int r = 0; r < kCellHeight; ++r) {
        uint16_t row = static_cast<uint16_t>(g.rows[r] >> 4);
        if (row & 0x0800) row |= 0xF000;
        if (row & 0x0010) row |= 0x000F;
        out.rows[r] = row;
    }
    return out;
}

bool is_jis_code(int b) {
    return b >= 0x21 && b <= 0x7E;
}

// Decodes a character word of text VRAM: single bytes in the low byte; otherwise the low
// byte is the JIS row less 20h and the high byte the JIS column, bit 7 marking a right half.
CellBits decode_cell(uint16_t word) {
    uint8_t low = static_cast<uint8_t>(word & 0xFF);
    uint8_t high = static_cast<uint8_t>(word >> 8);
    if (high == 0) return one_cell(unifont_glyph(sjis_byte_to_unicode(low)));

    int row = low + 0x20;
    int column = high & 0x7F;
    if (!is_jis_code(row) || !is_jis_code(column)) return CellBits{};
    uint8_t lead = 0, trail = 0;
    jis_to_sjis(static_cast<uint8_t>(row), static_cast<uint8_t>(column), lead, trail);
    const Glyph& g = unifont_glyph(sjis_pair_to_unicode(lead, trail));
    if (jis_row_is_half_width(static_cast<uint8_t>(row))) return one_cell(g);
    const bool right = (high & 0x80) != 0;
    if (row == kRuledLineRow && g.width == 8)
        return half_of_two_cells(ruled_line_across_two_cells(g), right);
    return half_of_two_cells(g, right);
}

const CellBits& cell_bits(uint16_t word) {
    CellCache& cache = cell_cache();
    if (cache.bits.empty()) {
        cache.bits.resize(0x10000);
        cache.known.assign(0x10000, false);
    }
    if (!cache.known[word]) {
        cache.bits[word] = decode_cell(word);
        cache.known[word] = true;
    }
    return cache.bits[word];
}

void draw_graphics(const Machine& m, uint8_t* out) {
    if (!m.graphics_on) {
        std::fill(out, out + kWidth * kHeight * 3, 0);
        return;
    }
    // Palette levels 0-15 spread over 0-255.
    std::array<Rgb, 16> colours;
    for (size_t i = 0; i < colours.size(); ++i) {
        const PaletteEntry& p = m.palette[i];
        colours[i] = {static_cast<uint8_t>(p.red * 17), static_cast<uint8_t>(p.green * 17),
                      static_cast<uint8_t>(p.blue * 17)};
    }
    const GraphicsPage& page =
        m.pages[static_cast<size_t>(std::clamp(m.shown_page, 0, kPages - 1))];
    for (uint8_t index : page.pixels) {
        const Rgb& c = colours[index & 0x0F];
        *out++ = c.red;
        *out++ = c.green;
        *out++ = c.blue;
    }
}

// The pixels of a cell row that take the text colour.
uint8_t text_mask(uint8_t glyph_row, int r, uint8_t attr) {
    uint8_t mask = attr & kAttrReverse ? static_cast<uint8_t>(~glyph_row) : glyph_row;
    if ((attr & kAttrUnderline) && r == kCellHeight - 1) mask = 0xFF;
    if (attr & kAttrVerticalLine) mask |= 0x80;
    return mask;
}

void draw_cell(uint8_t* out, int column, int line, uint16_t word, uint8_t attr) {
    const CellBits& bits = cell_bits(word);
    const Rgb& c = kTextColours[attr >> 5];
    for (int r = 0; r < kCellHeight; ++r) {
        uint8_t mask = text_mask(bits[r], r, attr);
        uint8_t* p = out + ((line * kCellHeight + r) * kWidth + column * kCellWidth) * 3;
        for (; mask != 0; mask = static_cast<uint8_t>(mask << 1), p += 3) {
            if (mask & 0x80) {
                p[0] = c.red;
                p[1] = c.green;
                p[2] = c.blue;
            }
        }
    }
}

// Blink is drawn as on: a picture has no time.
void draw_text(const Machine& m, uint8_t* out) {
    for (int i = 0; i < kCells; ++i) {
        uint8_t attr = m.text.attrs[i];
        if (attr & kAttrVisible) draw_cell(out, i % kColumns, i / kColumns, m.text.chars[i], attr);
    }
}

}  // namespace

void compose_screen(const Machine& m, std::vector<uint8_t>& rgb) {
    rgb.resize(static_cast<size_t>(kWidth) * kHeight * 3);
    draw_graphics(m, rgb.data());
    if (m.text_on) draw_text(m, rgb.data());
}

void raster_reset() {
    cell_cache().bits.clear();
    cell_cache().known.clear();
    unifont_reset();
}

}  // namespace pc98
