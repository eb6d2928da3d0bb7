// The terminal picture of the machine. Each render builds a frame of 80 x 25 terminal cells
// (glyph, colours, SGR flags, width) from text VRAM and the shown graphics page, and sends
// only the cells that differ from the last frame sent, row by row, with the cheapest cursor
// moves and SGR changes.
//
// The graphics plane under each cell comes from the figures the console library noted on
// the page (term_figures); only pixels drawn without one are traced (term_backdrop).
#include "term_render.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include "east_asian_width.h"
#include "encoding.h"
#include "term_backdrop.h"
#include "term_figures.h"

namespace pc98 {
namespace {

// ---- Cells ----

struct Colour {
    enum Kind : uint8_t { Any, Text, Graphics };  // Any: a plain blank, where ink shows nowhere
    Kind kind = Any;
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Colour&) const = default;
};

constexpr uint8_t kSgrBlink = 1;
constexpr uint8_t kSgrReverse = 2;
constexpr uint8_t kSgrUnderline = 4;
constexpr uint8_t kSgrBold = 8;

struct Cell {
    char32_t glyph = U' ';
    uint8_t width = 1;  // 2: left half of a double-width glyph, 0: its right half
    uint8_t sgr = 0;
    Colour fg, bg;
    bool operator==(const Cell&) const = default;
};

using Frame = std::array<Cell, kCells>;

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

bool width_is_certain(char32_t c, int width, AmbiguousWidth ambiguous);

// ---- Text VRAM back to glyphs ----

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

// ---- The frame of one render ----

// A grey a tier lighter (towards the light line colour) or darker (towards the dark one)
// than the paper: how the terminal tells a panel or face from what it lies on.
Colour tiered(const Machine& m, const Colour& paper, int tier) {
    if (tier == 0) return paper;
    const Colour towards = palette_colour(m, tier > 0 ? 2 : 1);
    const int share = tier > 0 ? 20 * tier : 30;  // percent of the way
    auto mix = [&](uint8_t a, uint8_t b) {
        return static_cast<uint8_t>(a + (static_cast<int>(b) - a) * share / 100);
    };
    return {Colour::Graphics, mix(paper.r, towards.r), mix(paper.g, towards.g),
            mix(paper.b, towards.b)};
}

// The colour a line is drawn in: the light line colour of the frames.
constexpr int kLineColour = 2;
// The palette entry of the highlight bar: a pressed button's face.
constexpr int kHighlightColour = 15;

struct FrameInputs {
    const Machine& m;
    BackdropCache& backdrops;
    FigureCells& figures;
    bool ambiguous_wide;
    bool monochrome;
    std::array<bool, kLines>& text_rows;  // out: the rows that hold text
};

// The graphics under a blank cell: the figure's paper and line where a figure lies, the
// traced pixels elsewhere.
void paint_graphics(const FrameInputs& in, int i, const Backdrop& traced, bool blank, bool reverse,
                    Cell& cell) {
    const Machine& m = in.m;
    const FigureCell& f = in.figures[static_cast<size_t>(i)];
    const bool lined = !in.ambiguous_wide;
    // Without colour, the highlight bar (a pressed face) is what reverse shows.
    if (in.monochrome && f.paper == kHighlightColour) cell.sgr |= kSgrReverse;
    if (f.paper >= 0)
        cell.bg = palette_colour(m, f.paper);
    else if (traced.paper == 0)
        cell.bg = tiered(m, cell.bg, f.tier);
    if (!blank || reverse) return;
    if (f.letter != 0) {
        cell.glyph = static_cast<char32_t>(f.letter);
        cell.fg = palette_colour(m, f.letter_colour);
        cell.sgr |= kSgrBold;
    } else if (f.covered) {
        if (lined && f.sides != 0) {
            cell.glyph = line_glyph(f.sides);
            cell.fg = palette_colour(m, kLineColour);
        }
    } else if (traced.glyph != 0 &&
               (lined || width_is_certain(traced.glyph, 1, AmbiguousWidth::Wide))) {
        cell.glyph = traced.glyph;
        cell.fg = palette_colour(m, traced.ink);
    }
}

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
            if (in.ambiguous_wide && t.width == 1 && ambiguous_width(t.glyph))
                t.glyph = narrow_stand_in(t.glyph);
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
                const Backdrop& traced = in.backdrops.at(column, line);
                cell.bg = palette_colour(m, traced.paper);
                paint_graphics(in, i, traced, blank, reverse, cell);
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

// ---- Output ----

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

int ansi_of_digital(const Colour& c) {
    return (c.r ? 1 : 0) | (c.g ? 2 : 0) | (c.b ? 4 : 0);
}

int distance(int r1, int g1, int b1, int r2, int g2, int b2) {
    return (r1 - r2) * (r1 - r2) + (g1 - g2) * (g1 - g2) + (b1 - b2) * (b1 - b2);
}

// Nearest entry of the xterm 256-colour table, from its 6 x 6 x 6 cube or its grey ramp.
int nearest_256(const Colour& c) {
    static constexpr int kLevels[] = {0, 95, 135, 175, 215, 255};
    auto step = [](int v) {
        int best = 0;
        for (int i = 1; i < 6; ++i)
            if (std::abs(kLevels[i] - v) < std::abs(kLevels[best] - v)) best = i;
        return best;
    };
    int ri = step(c.r), gi = step(c.g), bi = step(c.b);
    int cube = 16 + 36 * ri + 6 * gi + bi;
    int cube_distance = distance(c.r, c.g, c.b, kLevels[ri], kLevels[gi], kLevels[bi]);
    int grey_index = std::clamp(((c.r + c.g + c.b) / 3 - 8 + 5) / 10, 0, 23);
    int grey = 8 + 10 * grey_index;
    return distance(c.r, c.g, c.b, grey, grey, grey) < cube_distance ? 232 + grey_index : cube;
}

// Nearest of the eight ANSI colours as xterm shows them by default.
int nearest_ansi(const Colour& c) {
    static constexpr uint8_t kAnsi[8][3] = {{0, 0, 0},     {205, 0, 0},    {0, 205, 0},
                                            {205, 205, 0}, {0, 0, 238},    {205, 0, 205},
                                            {0, 205, 205}, {229, 229, 229}};
    int best = 0;
    for (int i = 1; i < 8; ++i) {
        if (distance(c.r, c.g, c.b, kAnsi[i][0], kAnsi[i][1], kAnsi[i][2]) <
            distance(c.r, c.g, c.b, kAnsi[best][0], kAnsi[best][1], kAnsi[best][2]))
            best = i;
    }
    return best;
}

void append_number(std::string& out, int n) {
    out += std::to_string(n);
}

// The colour of an entry of the xterm 256-colour table from its cube or its grey ramp.
Colour colour_of_256(int index) {
    static constexpr int kLevels[] = {0, 95, 135, 175, 215, 255};
    if (index >= 232) {
        const auto grey = static_cast<uint8_t>(8 + 10 * (index - 232));
        return {Colour::Graphics, grey, grey, grey};
    }
    const int cube = index - 16;
    return {Colour::Graphics, static_cast<uint8_t>(kLevels[cube / 36]),
            static_cast<uint8_t>(kLevels[cube / 6 % 6]), static_cast<uint8_t>(kLevels[cube % 6])};
}

// A colour the 256-colour table holds exactly (the text colours: every component full on or
// off) is sent as its entry, which is half as long; others as red, green and blue. Only the
// corners of the colour cube are relied on: every terminal's table agrees on them, while
// the grey ramp differs from one to the next.
void append_truecolor(std::string& out, const Colour& c, bool background) {
    const int index = nearest_256(c);
    const Colour near = colour_of_256(index);
    auto full = [](uint8_t v) { return v == 0 || v == 255; };
    if (index < 232 && near.r == c.r && near.g == c.g && near.b == c.b && full(c.r) && full(c.g) &&
        full(c.b)) {
        out += background ? "48;5;" : "38;5;";
        append_number(out, index);
        return;
    }
    out += background ? "48;2;" : "38;2;";
    out += std::to_string(c.r) + ';' + std::to_string(c.g) + ';' + std::to_string(c.b);
}

void append_256(std::string& out, const Colour& c, bool background) {
    out += background ? "48;5;" : "38;5;";
    append_number(out, nearest_256(c));
}

// The SGR code of an ink on a paper in eight colours: text in the bright set (except black,
// which bright would turn grey); an ink that would take its paper's colour becomes white on
// a dark paper and black on a light one.
int basic8_ink(const Colour& ink, const Colour& paper) {
    const int on = nearest_ansi(paper);
    const int colour = ink.kind == Colour::Text ? ansi_of_digital(ink) : nearest_ansi(ink);
    if (colour == on) {
        constexpr bool kDark[8] = {true, true, false, false, true, true, false, false};
        return kDark[on] ? 97 : 30;
    }
    if (ink.kind != Colour::Text) return 30 + colour;
    return colour == 0 ? 30 : 90 + colour;
}

// Papers in eight colours; inks are chosen with their paper (basic8_ink).
void append_basic8(std::string& out, const Colour& c, bool background) {
    append_number(out, (background ? 40 : 30) + nearest_ansi(c));
}

// By ColourMode, in its order.
constexpr void (*kAppendColour[])(std::string&, const Colour&, bool) = {append_truecolor,
                                                                        append_256, append_basic8};

void append_colour(std::string& out, ColourMode mode, const Colour& c, bool background) {
    if (!out.empty() && out.back() != '[') out += ';';
    kAppendColour[static_cast<size_t>(mode)](out, c, background);
}

struct SgrFlag {
    uint8_t bit;
    int on, off;
};
constexpr SgrFlag kSgrFlags[] = {
    {kSgrBlink, 5, 25}, {kSgrReverse, 7, 27}, {kSgrUnderline, 4, 24}, {kSgrBold, 1, 22}};

}  // namespace

ColourMode colour_mode_from_environment() {
    if (const char* no_colour = std::getenv("NO_COLOR"); no_colour && *no_colour)
        return ColourMode::Monochrome;
    const char* colorterm = std::getenv("COLORTERM");
    if (colorterm && (!std::strcmp(colorterm, "truecolor") || !std::strcmp(colorterm, "24bit")))
        return ColourMode::Truecolor;
    const char* term = std::getenv("TERM");
    if (term && std::strstr(term, "256color")) return ColourMode::Palette256;
    return ColourMode::Basic8;
}

struct TermRenderer::Impl {
    ColourMode mode;
    int columns = kColumns;
    int lines = kLines;
    bool redraw_all = true;     // the terminal's contents are unknown
    bool notice_shown = false;  // the enlarge request is on screen
    // Where the screen stands: its first row shown (1 when an empty line 1 is left out of a
    // 24-line terminal), the rows shown, and the terminal cell of its top left corner.
    int top = 0, rows_shown = kLines, origin_row = 0, origin_column = 0;
    std::array<bool, kLines> text_rows{};
    Frame shown{};  // what the terminal shows
    Frame next{};
    BackdropCache backdrops;
    FigureCells figures{};
    AmbiguousWidth ambiguous = AmbiguousWidth::Unanswered;

    // What the terminal's own state is known to be.
    bool cursor_known = false;
    int cursor_row = 0, cursor_column = 0;
    bool sgr_known = false;
    Cell pen;                // the colours and flags last sent
    int basic8_ink_sent = -1;  // the SGR code of the ink last sent in eight colours
    int caret_visible = -1;  // the text cursor: -1 unknown, 0 hidden, 1 shown
    int caret_form = -1;

    explicit Impl(ColourMode m) : mode(m) {}

    void render(const Machine& m, std::string& out);
    void show_notice(std::string& out);
    bool place_screen();
    bool most_cells_change() const;
    void clear_to_commonest_paper(std::string& out);
    void draw_row(int row, std::string& out);
    int emit_cell(int row, int column, std::string& out);
    void move_to(int row, int column, std::string& out);
    void set_pen(const Cell& cell, std::string& out);
    void place_caret(const Machine& m, std::string& out);
};

void TermRenderer::Impl::show_notice(std::string& out) {
    if (notice_shown) return;
    std::string text = "Please enlarge the terminal to 80 x 25 (now " + std::to_string(columns) +
                       " x " + std::to_string(lines) + ")";
    text.resize(std::min(text.size(), static_cast<size_t>(std::max(columns, 0))));
    out += "\x1b[0m\x1b[?25l\x1b[H\x1b[2J";
    out += text;
    notice_shown = true;
    redraw_all = true;
    cursor_known = sgr_known = false;
    caret_visible = 0;
}

// A 24-line terminal shows a screen whose line 1 or line 25 holds no text without that
// line; a bigger terminal shows the screen in its middle.
bool TermRenderer::Impl::place_screen() {
    int first = 0, count = kLines;
    if (columns < kColumns || lines < kLines - 1) return false;
    if (lines == kLines - 1) {
        if (!text_rows[0])
            first = 1, count = kLines - 1;
        else if (!text_rows[kLines - 1])
            count = kLines - 1;
        else
            return false;
    }
    const int row0 = (lines - count) / 2, column0 = (columns - kColumns) / 2;
    if (first != top || count != rows_shown || row0 != origin_row || column0 != origin_column)
        redraw_all = true;
    top = first, rows_shown = count, origin_row = row0, origin_column = column0;
    return true;
}

bool TermRenderer::Impl::most_cells_change() const {
    int changed = 0;
    for (int i = top * kColumns; i < (top + rows_shown) * kColumns; ++i)
        changed += next[static_cast<size_t>(i)] != shown[static_cast<size_t>(i)];
    return 2 * changed > rows_shown * kColumns;
}

// A new screen starts from the terminal erased in its commonest background (erasing paints
// the background colour, as xterm and its kin do), so that only the other cells are sent.
void TermRenderer::Impl::clear_to_commonest_paper(std::string& out) {
    std::vector<std::pair<Colour, int>> counts;
    for (int i = top * kColumns; i < (top + rows_shown) * kColumns; ++i) {
        const Colour& bg = next[static_cast<size_t>(i)].bg;
        auto it = std::find_if(counts.begin(), counts.end(),
                               [&](const auto& c) { return c.first == bg; });
        if (it == counts.end())
            counts.emplace_back(bg, 1);
        else
            ++it->second;
    }
    Cell blank;
    blank.bg = std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
                   return a.second < b.second;
               })->first;
    set_pen(blank, out);
    out += "\x1b[2J";
    shown.fill(blank);
    redraw_all = false;
}

void TermRenderer::Impl::render(const Machine& m, std::string& out) {
    build_frame({m, backdrops, figures, ambiguous == AmbiguousWidth::Wide,
                 mode == ColourMode::Monochrome, text_rows},
                next);
    if (!place_screen()) {
        show_notice(out);
        return;
    }
    notice_shown = false;
    if (redraw_all) {
        out += "\x1b[0m\x1b[H\x1b[2J";
        cursor_known = false;
        sgr_known = false;
        caret_visible = caret_form = -1;
    }
    if (columns == kColumns && lines == rows_shown && (redraw_all || most_cells_change()))
        clear_to_commonest_paper(out);
    for (int row = top; row < top + rows_shown; ++row) draw_row(row, out);
    redraw_all = false;
    shown = next;
    place_caret(m, out);
}

// A cell drawn with the pen as it is: the same flags and background, and the same ink
// unless it shows none.
bool same_look(const Cell& cell, const Cell& pen) {
    const bool inkless = cell.glyph == U' ' && cell.sgr == 0;
    return cell.sgr == pen.sgr && cell.bg == pen.bg && (inkless || cell.fg == pen.fg);
}

// The changed cells of a row are sent look by look, each look left to right: a row where
// line glyphs and text alternate changes colours twice instead of at every cell, and a
// cursor move is shorter than a colour.
void TermRenderer::Impl::draw_row(int row, std::string& out) {
    auto at = [&](int column) -> const Cell& {
        return next[static_cast<size_t>(row * kColumns + column)];
    };
    auto dirty = [&](int column) {
        size_t i = static_cast<size_t>(row * kColumns + column);
        return redraw_all || next[i] != shown[i];
    };
    std::array<bool, kColumns> due{};
    for (int column = 0; column < kColumns; column += std::max<int>(at(column).width, 1))
        due[static_cast<size_t>(column)] =
            dirty(column) || (at(column).width == 2 && dirty(column + 1));
    for (;;) {
        int start = -1;
        for (int c = 0; c < kColumns && start < 0; ++c)
            if (due[static_cast<size_t>(c)] && sgr_known && same_look(at(c), pen)) start = c;
        for (int c = 0; c < kColumns && start < 0; ++c)
            if (due[static_cast<size_t>(c)]) start = c;
        if (start < 0) return;
        // Blanks show no ink: they go with the first inked cell of their background.
        Cell look = at(start);
        for (int c = start; c < kColumns && look.glyph == U' ' && look.sgr == 0; ++c)
            if (due[static_cast<size_t>(c)] && same_look(at(start), at(c))) look = at(c);
        for (int c = start; c < kColumns;) {
            if (!due[static_cast<size_t>(c)] || !same_look(at(c), look)) {
                ++c;
                continue;
            }
            const int covered = emit_cell(row, c, out);
            for (int k = 0; k < covered && c + k < kColumns; ++k)
                due[static_cast<size_t>(c + k)] = false;
            c += covered;
        }
    }
}

// Sends the cell at (row, column); returns the number of cells it covered.
int TermRenderer::Impl::emit_cell(int row, int column, std::string& out) {
    const Cell& cell = next[static_cast<size_t>(row * kColumns + column)];
    bool plain_blank = cell.glyph == U' ' && cell.sgr == 0;
    if (plain_blank) {
        // A run of equal blanks is erased with one ECH, which paints the background.
        int run = 1;
        while (column + run < kColumns &&
               next[static_cast<size_t>(row * kColumns + column + run)] == cell)
            ++run;
        if (run >= 8) {
            move_to(row, column, out);
            set_pen(cell, out);
            out += "\x1b[";
            append_number(out, run);
            out += 'X';
            return run;
        }
    }
    if (cell.width == 2 && !width_is_certain(cell.glyph, 2, ambiguous)) {
        // Blank the right cell first: a terminal that draws the glyph narrow leaves it so,
        // one that draws it wide covers it.
        move_to(row, column + 1, out);
        set_pen(cell, out);
        out += ' ';
        cursor_column = column + 2;
        cursor_known = cursor_column < kColumns;
    }
    move_to(row, column, out);
    set_pen(cell, out);
    append_utf8(out, cell.glyph);
    cursor_column += cell.width;
    if (!width_is_certain(cell.glyph, cell.width, ambiguous) || cursor_column >= kColumns)
        cursor_known = false;  // unsure width, or the pending wrap at the right margin
    return cell.width;
}

void TermRenderer::Impl::move_to(int row, int column, std::string& out) {
    if (cursor_known && cursor_row == row && cursor_column == column) return;
    std::string move;
    if (cursor_known && cursor_row == row) {
        int gap = column - cursor_column;
        bool refill = gap > 0 && gap <= 3;
        for (int k = 0; refill && k < gap; ++k) {
            const Cell& c = next[static_cast<size_t>(row * kColumns + cursor_column + k)];
            refill = c.width == 1 && c.glyph < 0x7F && c.sgr == pen.sgr && c.bg == pen.bg &&
                     (c.fg == pen.fg || (c.glyph == U' ' && c.sgr == 0));
        }
        if (refill && sgr_known) {
            // Writing the unchanged cells again is shorter than a cursor move.
            for (int k = 0; k < gap; ++k)
                out += static_cast<char>(
                    next[static_cast<size_t>(row * kColumns + cursor_column + k)].glyph);
            cursor_column = column;
            return;
        }
        if (column + origin_column == 0) {
            move = "\r";
        } else {
            std::string cha = "\x1b[" + std::to_string(column + origin_column + 1) + "G";
            int n = std::abs(gap);
            std::string rel = "\x1b[" + (n > 1 ? std::to_string(n) : "") + (gap > 0 ? "C" : "D");
            move = rel.size() < cha.size() ? rel : cha;
        }
    } else {
        const int term_row = row - top + origin_row, term_column = column + origin_column;
        move = "\x1b[";
        if (term_row > 0 || term_column > 0) move += std::to_string(term_row + 1);
        if (term_column > 0) move += ";" + std::to_string(term_column + 1);
        move += 'H';
    }
    out += move;
    cursor_known = true;
    cursor_row = row;
    cursor_column = column;
}

void TermRenderer::Impl::set_pen(const Cell& cell, std::string& out) {
    std::string sgr = "\x1b[";
    if (!sgr_known) {
        sgr += '0';
        pen = Cell{};
    }
    for (const SgrFlag& f : kSgrFlags) {
        bool want = cell.sgr & f.bit;
        if (want == bool(pen.sgr & f.bit) && sgr_known) continue;
        if (!want && !sgr_known) continue;  // already off after the reset
        if (sgr.back() != '[') sgr += ';';
        append_number(sgr, want ? f.on : f.off);
    }
    bool ink_matters = !(cell.glyph == U' ' && cell.sgr == 0);
    if (mode == ColourMode::Basic8) {
        // Eight backgrounds cannot keep every ink apart: the ink is chosen with the paper.
        const int ink = basic8_ink(cell.fg, cell.bg);
        if (ink_matters && (!sgr_known || ink != basic8_ink_sent)) {
            if (sgr.back() != '[') sgr += ';';
            append_number(sgr, ink);
            basic8_ink_sent = ink;
        }
        if (ink_matters) pen.fg = cell.fg;
    } else if (mode != ColourMode::Monochrome && ink_matters &&
               (!sgr_known || cell.fg != pen.fg)) {
        append_colour(sgr, mode, cell.fg, false);
        pen.fg = cell.fg;
    }
    if (mode != ColourMode::Monochrome && (!sgr_known || cell.bg != pen.bg))
        append_colour(sgr, mode, cell.bg, true);
    pen.bg = cell.bg;
    pen.sgr = cell.sgr;
    sgr_known = true;
    if (sgr.size() > 2) out += sgr + "m";
}

void TermRenderer::Impl::place_caret(const Machine& m, std::string& out) {
    const int row = std::clamp(m.cursor.line, 1, kLines) - 1;
    if (!m.cursor.shown || row < top || row >= top + rows_shown) {
        if (caret_visible != 0) out += "\x1b[?25l";
        caret_visible = 0;
        return;
    }
    move_to(row, std::clamp(m.cursor.column, 1, kColumns) - 1, out);
    int form = m.cursor.form == CursorForm::Block ? 2 : 4;  // DECSCUSR steady block, underline
    if (caret_form != form) {
        out += "\x1b[";
        append_number(out, form);
        out += " q";
        caret_form = form;
    }
    if (caret_visible != 1) out += "\x1b[?25h";
    caret_visible = 1;
}

TermRenderer::TermRenderer(ColourMode mode) : impl_(std::make_shared<Impl>(mode)) {}

void TermRenderer::resize(int columns, int lines) {
    impl_->columns = columns;
    impl_->lines = lines;
    impl_->notice_shown = false;
    impl_->redraw_all = true;
}

void TermRenderer::invalidate() {
    impl_->redraw_all = true;
    impl_->notice_shown = false;
    impl_->cursor_known = impl_->sgr_known = false;
}

void TermRenderer::set_ambiguous_width(AmbiguousWidth width) {
    impl_->ambiguous = width;
    impl_->redraw_all = true;
}

void TermRenderer::render(const Machine& m, std::string& out) {
    impl_->render(m, out);
}

bool TermRenderer::asks_for_room() const {
    return impl_->notice_shown || impl_->columns < kColumns || impl_->lines < kLines - 1;
}

}  // namespace pc98
