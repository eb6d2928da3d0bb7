// The terminal picture of the machine: each render builds the frame of 80 x 25 terminal
// cells (term_cells) and sends only the cells that differ from the last frame sent, row by
// row and look by look, with the cheapest cursor moves and SGR changes.
#include "term_render.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

#include "encoding.h"
#include "term_cells.h"
#include "term_colours.h"
#include "term_line_set.h"

namespace pc98 {
namespace {

struct SgrFlag {
    uint8_t bit;
    int on, off;
};
constexpr SgrFlag kSgrFlags[] = {
    {kSgrBlink, 5, 25}, {kSgrReverse, 7, 27}, {kSgrUnderline, 4, 24}, {kSgrBold, 1, 22}};

// A look bit beside the SGR flags: the cell lies on a selected face (the highlight bar or a
// pressed field), which the terminal's colours mark more plainly than the window's shade.
constexpr uint8_t kSelected = 16;
// The palette entry of a selected button's face.
constexpr int kSelectedFace = 15;

// A blank without flags shows no ink.
bool inkless(const Cell& cell) {
    return cell.glyph == U' ' && (cell.sgr & ~kSelected) == 0;
}

// A cell drawn with the pen as it is: the same flags and background, and the same ink
// unless it shows none.
bool same_look(const Cell& cell, const Cell& pen) {
    return cell.sgr == pen.sgr && cell.bg == pen.bg &&
           (inkless(cell) ||
            (cell.fg == pen.fg && is_picture_glyph(cell.glyph) == is_picture_glyph(pen.glyph)));
}

}  // namespace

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
    bool line_set_narrow = true;

    // What the terminal's own state is known to be.
    bool cursor_known = false;
    int cursor_row = 0, cursor_column = 0;
    bool sgr_known = false;
    Cell pen;                // the colours, flags and glyph class of the pen last set
    TermPen pen_sent;        // the terminal's colours of that pen
    bool ink_sent = false;   // since the last reset of the attributes
    int caret_visible = -1;  // the text cursor: -1 unknown, 0 hidden, 1 shown
    int caret_form = -1;
    // The character set in G0: ASCII, the line set, or unknown (after a frame cut short).
    // Only a terminal that draws ambiguous glyphs wide is sent the line set; every frame
    // leaves it in ASCII.
    enum class Charset { Ascii, Lines, Unknown } charset = Charset::Ascii;

    explicit Impl(ColourMode m) : mode(m) {}

    void render(const Machine& m, std::string& out);
    void mark_looks(const Machine& m);
    void show_notice(std::string& out);
    bool place_screen();
    bool most_cells_change() const;
    void clear_to_commonest_paper(std::string& out);
    void draw_row(int row, std::string& out);
    int emit_cell(int row, int column, std::string& out);
    void move_to(int row, int column, std::string& out);
    void set_pen(const Cell& cell, std::string& out);
    void place_caret(const Machine& m, std::string& out);
    LineGlyphs line_glyphs() const;
    bool in_line_set(const Cell& cell) const;
    void use_charset(Charset wanted, std::string& out);
    char refill_byte(const Cell& cell) const;
};

LineGlyphs TermRenderer::Impl::line_glyphs() const {
    if (ambiguous != AmbiguousWidth::Wide) return LineGlyphs::BoxDrawing;
    return line_set_narrow ? LineGlyphs::LineSet : LineGlyphs::Ascii;
}

// A one-cell line, where the terminal would draw its box-drawing glyph two cells wide.
bool TermRenderer::Impl::in_line_set(const Cell& cell) const {
    return line_glyphs() == LineGlyphs::LineSet && cell.width == 1 &&
           line_set_letter(cell.glyph) != 0;
}

void TermRenderer::Impl::use_charset(Charset wanted, std::string& out) {
    if (charset == wanted) return;
    out += wanted == Charset::Lines ? "\x1b(0" : "\x1b(B";
    charset = wanted;
}

// The byte that writes an unchanged cell again in the character set in use; 0 if none does.
// A space goes in ASCII only: mlterm draws no blank for it in the line set.
char TermRenderer::Impl::refill_byte(const Cell& cell) const {
    if (cell.width != 1) return 0;
    if (charset == Charset::Lines) return in_line_set(cell) ? line_set_letter(cell.glyph) : 0;
    return charset == Charset::Ascii && cell.glyph < 0x7F ? static_cast<char>(cell.glyph) : 0;
}

void TermRenderer::Impl::show_notice(std::string& out) {
    if (notice_shown) return;
    std::string text = "Please enlarge the terminal to 80 x 25 (now " + std::to_string(columns) +
                       " x " + std::to_string(lines) + ")";
    text.resize(std::min(text.size(), static_cast<size_t>(std::max(columns, 0))));
    out += "\x1b[0m\x1b[?25l\x1b[H\x1b[2J";
    use_charset(Charset::Ascii, out);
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
    build_frame({m, backdrops, figures, line_glyphs(), mode == ColourMode::Monochrome, text_rows},
                next);
    mark_looks(m);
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
    use_charset(Charset::Ascii, out);
    redraw_all = false;
    shown = next;
    place_caret(m, out);
}

// What the colours cannot tell in this mode: selected faces in colour, text colours as
// flags without colour (where a selected face shows reversed).
void TermRenderer::Impl::mark_looks(const Machine& m) {
    for (size_t i = 0; i < next.size(); ++i) {
        Cell& cell = next[i];
        const FigureCell& f = figures[i];
        const bool selected = m.graphics_on && (f.tier < 0 || f.paper == kSelectedFace);
        if (mode != ColourMode::Monochrome) {
            if (selected) cell.sgr |= kSelected;
            continue;
        }
        if (selected) cell.sgr |= kSgrReverse;
        if (cell.glyph != U' ') cell.sgr |= monochrome_flags(cell.fg);
    }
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
        for (int c = start; c < kColumns && inkless(look); ++c)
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
    if (inkless(cell)) {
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
        use_charset(Charset::Ascii, out);
        out += ' ';
        cursor_column = column + 2;
        cursor_known = cursor_column < kColumns;
    }
    move_to(row, column, out);
    set_pen(cell, out);
    const bool line = in_line_set(cell);
    if (line) {
        use_charset(Charset::Lines, out);
        out += line_set_letter(cell.glyph);
    } else {
        use_charset(Charset::Ascii, out);
        append_utf8(out, cell.glyph);
    }
    cursor_column += cell.width;
    if (!(line || width_is_certain(cell.glyph, cell.width, ambiguous)) || cursor_column >= kColumns)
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
            refill = refill_byte(c) != 0 && same_look(c, pen);
        }
        if (refill && sgr_known) {
            // Writing the unchanged cells again is shorter than a cursor move.
            for (int k = 0; k < gap; ++k)
                out += refill_byte(next[static_cast<size_t>(row * kColumns + cursor_column + k)]);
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
        ink_sent = false;
    }
    for (const SgrFlag& f : kSgrFlags) {
        bool want = cell.sgr & f.bit;
        if (want == bool(pen.sgr & f.bit) && sgr_known) continue;
        if (!want && !sgr_known) continue;  // already off after the reset
        if (sgr.back() != '[') sgr += ';';
        append_number(sgr, want ? f.on : f.off);
    }
    const bool ink_matters = !inkless(cell);
    if (mode != ColourMode::Monochrome) {
        const TermPen p = terminal_pen(mode, cell.fg, cell.bg,
                                       {is_picture_glyph(cell.glyph), (cell.sgr & kSelected) != 0});
        if (ink_matters && (!ink_sent || p.ink != pen_sent.ink)) {
            append_colour(sgr, p.ink, false);
            pen_sent.ink = p.ink;
            ink_sent = true;
        }
        if (!sgr_known || p.paper != pen_sent.paper) append_colour(sgr, p.paper, true);
        pen_sent.paper = p.paper;
    }
    if (ink_matters) {
        pen.fg = cell.fg;
        pen.glyph = cell.glyph;
    }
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
    if (impl_->line_glyphs() == LineGlyphs::LineSet) impl_->charset = Impl::Charset::Unknown;
}

void TermRenderer::set_ambiguous_width(AmbiguousWidth width, bool line_set_narrow) {
    impl_->ambiguous = width;
    impl_->line_set_narrow = line_set_narrow;
    impl_->redraw_all = true;
}

void TermRenderer::render(const Machine& m, std::string& out) {
    impl_->render(m, out);
}

bool TermRenderer::asks_for_room() const {
    return impl_->notice_shown || impl_->columns < kColumns || impl_->lines < kLines - 1;
}

}  // namespace pc98
