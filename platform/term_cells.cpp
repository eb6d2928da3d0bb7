#include "term_cells.h"

#include <algorithm>
#include <iterator>

#include "encoding.h"
#include "term_line_set.h"

namespace pc98 {
namespace {

// PC-98 digital colour bits: bit 0 blue, bit 1 red, bit 2 green (each full on or off).
Colour text_colour(int colour) {
    auto level = [](bool on) { return static_cast<uint8_t>(on ? 255 : 0); };
    return {Colour::Text, level(colour & 2), level(colour & 4), level(colour & 1)};
}

// Palette levels 0-15 spread over 0-255.
Colour palette_colour(const Machine& m, int index) {
    const PaletteEntry& p = m.palette[static_cast<size_t>(index & 15)];
    return {Colour::Graphics, static_cast<uint8_t>(p.red * 17), static_cast<uint8_t>(p.green * 17),
            static_cast<uint8_t>(p.blue * 17)};
}

struct TextGlyph {
    char32_t glyph;
    int width;  // 2: this cell and the next one
};

// The glyph that starts in cell i (at column, 0-based). Anything that does not decode to a
// whole character, such as a right half whose left half was overwritten, shows as a space.
TextGlyph decode_text(const TextVram& text, int i, int column) {
    uint16_t word = text.chars[static_cast<size_t>(i)];
    uint8_t low = word & 0xFF;
    uint8_t high = word >> 8;
    if (high == 0) {
        char32_t c = sjis_byte_to_unicode(low);
        return {c ? c : U' ', 1};
    }
    if (high & 0x80) return {U' ', 1};
    int row = low + 0x20;
    if (row < 0x21 || row > 0x7E || high < 0x21 || high > 0x7E) return {U' ', 1};
    uint8_t lead, trail;
    jis_to_sjis(static_cast<uint8_t>(row), high, lead, trail);
    char32_t c = sjis_pair_to_unicode(lead, trail);
    if (c == 0) return {U' ', 1};
    if (jis_row_is_half_width(static_cast<uint8_t>(row))) return {c, 1};
    bool right_half_follows =
        column + 1 < kColumns && text.chars[static_cast<size_t>(i + 1)] == (word | 0x8000);
    return right_half_follows ? TextGlyph{c, 2} : TextGlyph{U' ', 1};
}

// A grey a tier lighter (towards the light line colour) or darker (towards the dark one)
// than the paper: how the terminal tells a panel, a face or a box from what it lies on, and
// one day from the next.
Colour tiered(const Machine& m, const Colour& paper, const FigureCell& f) {
    // Percent of the way towards the light line colour; below 0 towards the dark one.
    int share = f.tier == kTierPressed ? -30 : f.tier == kTierBox ? 45 : 20 * f.tier;
    if (f.other_day) share += share > 0 ? -20 : 20;
    if (share == 0) return paper;
    const Colour towards = palette_colour(m, share > 0 ? 2 : 1);
    const int part = share > 0 ? share : -share;
    auto mix = [&](uint8_t a, uint8_t b) {
        return static_cast<uint8_t>(a + (static_cast<int>(b) - a) * part / 100);
    };
    return {Colour::Graphics, mix(paper.r, towards.r), mix(paper.g, towards.g),
            mix(paper.b, towards.b)};
}

// A one-cell glyph as the terminal can draw it in one cell.
char32_t one_cell(char32_t glyph, LineGlyphs lines) {
    if (lines == LineGlyphs::BoxDrawing || !ambiguous_width(glyph)) return glyph;
    if (lines == LineGlyphs::LineSet && line_set_letter(glyph) != 0) return glyph;
    return narrow_stand_in(glyph);
}

// The colour a line is drawn in: the light line colour of the frames.
constexpr int kLineColour = 2;
// The palette entry of the highlight bar: a pressed button's face.
constexpr int kHighlightColour = 15;

// The graphics under a blank cell: the figure's paper and line where a figure lies, the
// traced pixels elsewhere.
void paint_graphics(const FrameInputs& in, int column, int line, bool blank, bool reverse,
                    Cell& cell) {
    const int i = line * kColumns + column;
    const int paper = in.backdrops.paper(column, line);
    cell.bg = palette_colour(in.m, paper);
    const Machine& m = in.m;
    const FigureCell& f = in.figures[static_cast<size_t>(i)];
    // Without colour, the highlight bar (a pressed face) is what reverse shows.
    if (in.monochrome && f.paper == kHighlightColour) cell.sgr |= kSgrReverse;
    if (f.paper >= 0)
        cell.bg = palette_colour(m, f.paper);
    else if (paper == 0)
        cell.bg = tiered(m, cell.bg, f);
    if (!blank || reverse) return;
    if (f.letter != 0) {
        cell.glyph = static_cast<char32_t>(f.letter);
        cell.fg = palette_colour(m, f.letter_colour);
        cell.sgr |= kSgrBold;
    } else if (f.covered) {
        if (f.sides != 0) {
            cell.glyph = one_cell(line_glyph(f.sides), in.lines);
            cell.fg = palette_colour(m, kLineColour);
        }
    } else if (const Backdrop& traced = in.backdrops.traced(column, line);
               traced.glyph != 0 &&
               (in.lines == LineGlyphs::BoxDrawing || line_set_letter(traced.glyph) != 0)) {
        cell.glyph = one_cell(traced.glyph, in.lines);
        cell.fg = palette_colour(m, traced.ink);
    }
}

}  // namespace

void build_frame(const FrameInputs& in, Frame& frame) {
    const Machine& m = in.m;
    const GraphicsPage& page = m.pages[static_cast<size_t>(m.shown_page & (kPages - 1))];
    std::array<bool, kCells> text{};
    std::array<TextGlyph, kCells> glyphs;
    for (int line = 0; line < kLines; ++line) {
        for (int column = 0; column < kColumns; ++column) {
            const int i = line * kColumns + column;
            const uint8_t attr = m.text.attrs[static_cast<size_t>(i)];
            TextGlyph t = decode_text(m.text, i, column);
            // A one-cell character must not take two cells where ambiguous glyphs are wide.
            if (t.width == 1) t.glyph = one_cell(t.glyph, in.lines);
            glyphs[static_cast<size_t>(i)] = t;
            const bool shown = m.text_on && (attr & kAttrVisible);
            text[static_cast<size_t>(i)] = shown && (t.glyph != U' ' || (attr & kAttrReverse));
            if (t.width == 2 && column + 1 < kColumns) {
                text[static_cast<size_t>(i + 1)] = text[static_cast<size_t>(i)];
                glyphs[static_cast<size_t>(i + 1)] = {U' ', 0};
                ++column;
            }
        }
    }
    for (int line = 0; line < kLines; ++line)
        in.text_rows[static_cast<size_t>(line)] =
            std::any_of(text.begin() + line * kColumns, text.begin() + (line + 1) * kColumns,
                        [](bool t) { return t; });
    if (m.graphics_on) {
        in.backdrops.refresh(page);
        lay_out_figures(page.drawings, text, in.figures);
    }
    for (int line = 0; line < kLines; ++line) {
        for (int column = 0; column < kColumns; ++column) {
            int i = line * kColumns + column;
            uint8_t attr = m.text.attrs[static_cast<size_t>(i)];
            TextGlyph t = glyphs[static_cast<size_t>(i)];
            bool shown = m.text_on && (attr & kAttrVisible);
            bool reverse = shown && (attr & kAttrReverse);
            bool blank = !shown || (t.glyph == U' ' && t.width == 1);

            Cell& cell = frame[static_cast<size_t>(i)];
            cell = Cell{};
            uint8_t underline = shown && (attr & kAttrUnderline) ? kSgrUnderline : 0;
            if (blank && !reverse) {
                // Blinking a blank shows nothing; the vertical-line effect is not shown.
                cell.sgr = underline;
                if (underline) cell.fg = text_colour(attr >> 5);
            } else {
                cell.fg = text_colour(attr >> 5);
                cell.sgr = static_cast<uint8_t>(underline | (reverse ? kSgrReverse : 0) |
                                                (attr & kAttrBlink ? kSgrBlink : 0));
            }
            if (m.graphics_on) {
                paint_graphics(in, column, line, blank, reverse, cell);
            } else {
                cell.bg = Colour{Colour::Graphics};
            }
            if (blank) continue;
            cell.glyph = t.glyph;
            if (t.width == 2) {
                cell.width = 2;
                Cell& right = frame[static_cast<size_t>(i + 1)];
                right = cell;
                right.glyph = 0;
                right.width = 0;
                ++column;
            }
        }
    }
}

// Glyphs whose width every terminal agrees on: wide CJK ideographs, kana, CJK punctuation
// and full-width forms; narrow half-width katakana; and ambiguous-width glyphs in the width
// the terminal said it draws them. Any other non-ASCII glyph is followed by an explicit
// cursor move, so that a terminal disagreeing on its width cannot shift the line.
bool width_is_certain(char32_t c, int width, AmbiguousWidth ambiguous) {
    struct Range {
        char32_t first, last;
    };
    static constexpr Range kWide[] = {{0x3000, 0x30FF}, {0x3400, 0x4DBF}, {0x4E00, 0x9FFF},
                                      {0xF900, 0xFAFF}, {0xFF01, 0xFF60}, {0xFFE0, 0xFFE6}};
    const bool told = ambiguous == (width == 1 ? AmbiguousWidth::Narrow : AmbiguousWidth::Wide);
    if (told && ambiguous_width(c)) return true;
    if (width == 1) return c < 0x7F || (c >= 0xFF61 && c <= 0xFF9F);
    return std::any_of(std::begin(kWide), std::end(kWide),
                       [c](const Range& r) { return c >= r.first && c <= r.last; });
}

}  // namespace pc98
