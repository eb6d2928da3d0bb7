// A figure's pixels fall on cells in three ways. Its lines lie in the cell that holds the
// pixel of the edge. Its area covers the cells whose centre lies inside it, so two faces
// one cell row apart do not share a row. A shadow is a few pixels thin and covers each cell
// it darkens for a good part, or it would vanish.
#include "term_figures.h"

#include <algorithm>
#include <iterator>
#include <string_view>

namespace pc98 {
namespace {

constexpr int kCellWidth = 8;
constexpr int kCellHeight = 16;

struct CellRect {
    int c1, r1, c2, r2;  // 0-based, inclusive; empty when c1 > c2 or r1 > r2
};

CellRect cells_holding(const Drawing& d) {
    return {std::clamp(d.x1 / kCellWidth, 0, kColumns - 1),
            std::clamp(d.y1 / kCellHeight, 0, kLines - 1),
            std::clamp(d.x2 / kCellWidth, 0, kColumns - 1),
            std::clamp(d.y2 / kCellHeight, 0, kLines - 1)};
}

// First and last cell (of size `size`) whose centre lies in a..b.
std::pair<int, int> centres_in(int a, int b, int size, int count) {
    const int first = std::max((a - size / 2 + size - 1) / size, 0);
    const int last = std::min((b - size / 2) >= 0 ? (b - size / 2) / size : -1, count - 1);
    return {first, last};
}

CellRect cells_centred_in(int x1, int y1, int x2, int y2) {
    auto [c1, c2] = centres_in(x1, x2, kCellWidth, kColumns);
    auto [r1, r2] = centres_in(y1, y2, kCellHeight, kLines);
    return {c1, r1, c2, r2};
}

// Cells overlapped by at least `min_x` by `min_y` pixels.
std::pair<int, int> overlapped(int a, int b, int size, int count, int least) {
    int first = count, last = -1;
    for (int i = std::max(a / size, 0); i <= std::min(b / size, count - 1); ++i) {
        const int overlap = std::min(b, i * size + size - 1) - std::max(a, i * size) + 1;
        if (overlap < least) continue;
        first = std::min(first, i);
        last = i;
    }
    return {first, last};
}

CellRect cells_darkened(const Drawing& d) {
    auto [c1, c2] = overlapped(d.x1, d.x2, kCellWidth, kColumns, kCellWidth / 2);
    auto [r1, r2] = overlapped(d.y1, d.y2, kCellHeight, kLines, kCellHeight * 3 / 8);
    return {c1, r1, c2, r2};
}

template <typename Visit>
void for_cells(const CellRect& r, Visit visit) {
    for (int row = r.r1; row <= r.r2; ++row)
        for (int column = r.c1; column <= r.c2; ++column) visit(row * kColumns + column);
}

bool is_frame(Figure f) {
    return f <= Figure::Pressed;
}

// A frame whose cells lie within one cell of a frame around it is part of the same bevel
// (a raised edge with a sunken one inside, say): only the outer one is drawn.
bool inside_a_bevel(const std::vector<Drawing>& drawings, size_t k) {
    const Drawing& f = drawings[k];
    const CellRect fc = cells_holding(f);
    for (size_t j = 0; j < drawings.size(); ++j) {
        const Drawing& g = drawings[j];
        if (j == k || !is_frame(g.figure)) continue;
        if (g.x1 > f.x1 || g.y1 > f.y1 || g.x2 < f.x2 || g.y2 < f.y2) continue;
        const CellRect gc = cells_holding(g);
        if (fc.c1 - gc.c1 <= 1 && fc.r1 - gc.r1 <= 1 && gc.c2 - fc.c2 <= 1 && gc.r2 - fc.r2 <= 1)
            return true;
    }
    return false;
}

class Lines {
  public:
    explicit Lines(FigureCells& cells) : cells_(cells) {}

    void horizontal(int row, int c1, int c2) {
        for (int c = c1; c <= c2 && c1 < c2; ++c)
            side(row, c) |=
                static_cast<uint8_t>((c > c1 ? kSideLeft : 0) | (c < c2 ? kSideRight : 0));
    }
    void vertical(int column, int r1, int r2) {
        for (int r = r1; r <= r2 && r1 < r2; ++r)
            side(r, column) |=
                static_cast<uint8_t>((r > r1 ? kSideUp : 0) | (r < r2 ? kSideDown : 0));
    }
    void box(const CellRect& r) {
        if (r.r1 == r.r2) return horizontal(r.r1, r.c1, r.c2);
        if (r.c1 == r.c2) return vertical(r.c1, r.r1, r.r2);
        horizontal(r.r1, r.c1, r.c2);
        horizontal(r.r2, r.c1, r.c2);
        vertical(r.c1, r.r1, r.r2);
        vertical(r.c2, r.r1, r.r2);
    }

    uint8_t& side(int row, int column) {
        return cells_[static_cast<size_t>(row * kColumns + column)].sides;
    }

  private:
    FigureCells& cells_;
};

bool text_in_row(const std::array<bool, kCells>& text, int row, int c1, int c2) {
    for (int c = c1; c <= c2; ++c)
        if (text[static_cast<size_t>(row * kColumns + c)]) return true;
    return false;
}

// A groove is two pixel lines either side of its place; on a cell boundary it may stand in
// the cell above or below (left or right): the one without text. A horizontal groove that
// would cross text is left out whole, as pieces of it between words would read as junk.
void groove(const Drawing& d, const std::array<bool, kCells>& text, Lines& lines) {
    const CellRect r = cells_holding(d);
    if (d.y2 - d.y1 <= d.x2 - d.x1) {
        for (int y : {d.y1 + 1, d.y1 - 1}) {
            const int row = std::clamp(y / kCellHeight, 0, kLines - 1);
            if (text_in_row(text, row, r.c1, r.c2)) continue;
            lines.horizontal(row, r.c1, r.c2);
            return;
        }
        return;
    }
    const int right = std::clamp((d.x1 + 1) / kCellWidth, 0, kColumns - 1);
    const int left = std::clamp((d.x1 - 1) / kCellWidth, 0, kColumns - 1);
    int on_text_right = 0, on_text_left = 0;
    for (int row = r.r1; row <= r.r2; ++row) {
        on_text_right += text[static_cast<size_t>(row * kColumns + right)];
        on_text_left += text[static_cast<size_t>(row * kColumns + left)];
    }
    lines.vertical(on_text_left < on_text_right ? left : right, r.r1, r.r2);
}

bool horizontal_groove(const Drawing& d) {
    return d.figure == Figure::Groove && d.y2 - d.y1 <= d.x2 - d.x1;
}

// Two horizontal grooves one text row apart (a calendar's row of day numbers) would be two
// lines hugging one row: the row becomes a raised band instead. Returns the band's row, or
// -1 when the groove is no edge of such a band.
int band_row(const std::vector<Drawing>& drawings, const Drawing& g) {
    if (!horizontal_groove(g)) return -1;
    for (const Drawing& h : drawings) {
        if (!horizontal_groove(h) || h.x1 != g.x1 || h.x2 != g.x2) continue;
        if (h.y1 == g.y1 + kCellHeight) return g.y1 / kCellHeight;
        if (h.y1 == g.y1 - kCellHeight) return h.y1 / kCellHeight;
    }
    return -1;
}

// Takes the lines off text: off every character, off the blank between two characters of
// a row (a vertical line there, or a run of line bounded by text on both ends), and then
// cuts every half-line that leads into a cell which no longer continues it.
void keep_lines_off_text(const std::array<bool, kCells>& text, FigureCells& cells) {
    auto at = [&](int row, int column) -> FigureCell& {
        return cells[static_cast<size_t>(row * kColumns + column)];
    };
    auto is_text = [&](int row, int column) {
        return column >= 0 && column < kColumns &&
               text[static_cast<size_t>(row * kColumns + column)];
    };
    constexpr uint8_t kAcross = kSideLeft | kSideRight, kAlong = kSideUp | kSideDown;
    for (int row = 0; row < kLines; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            FigureCell& c = at(row, column);
            if (is_text(row, column)) c.sides = 0;
            if (is_text(row, column - 1) && is_text(row, column + 1)) c.sides &= ~kAlong;
        }
        for (int column = 0; column < kColumns;) {
            if (!(at(row, column).sides & kAcross)) {
                ++column;
                continue;
            }
            int end = column;
            while (end + 1 < kColumns && (at(row, end + 1).sides & kAcross)) ++end;
            if (is_text(row, column - 1) && is_text(row, end + 1))
                for (int k = column; k <= end; ++k) at(row, k).sides &= ~kAcross;
            column = end + 1;
        }
    }
    for (int row = 0; row < kLines; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            uint8_t& s = at(row, column).sides;
            auto cut = [&](uint8_t mine, bool keep) {
                if (!keep) s &= ~mine;
            };
            cut(kSideLeft, column > 0 && (at(row, column - 1).sides & kSideRight));
            cut(kSideRight, column + 1 < kColumns && (at(row, column + 1).sides & kSideLeft));
            cut(kSideUp, row > 0 && (at(row - 1, column).sides & kSideDown));
            cut(kSideDown, row + 1 < kLines && (at(row + 1, column).sides & kSideUp));
        }
    }
}

// The letters centred on the row of their upper half (the lettering's lower half is its
// shadow and margin), over the columns the art spans.
void place_title(const Drawing& d, FigureCells& cells) {
    const CellRect span = cells_holding(d);
    std::string_view letters(d.words.data(), d.words.size());
    letters = letters.substr(0, letters.find('\0'));
    while (!letters.empty() && letters.front() == ' ') letters.remove_prefix(1);
    while (!letters.empty() && letters.back() == ' ') letters.remove_suffix(1);
    const int width = span.c2 - span.c1 + 1;
    const int first = span.c1 + std::max(width - static_cast<int>(letters.size()), 0) / 2;
    const int row = std::clamp((d.y1 + kCellHeight / 2) / kCellHeight, 0, kLines - 1);
    for (size_t k = 0; k < letters.size() && first + static_cast<int>(k) <= span.c2; ++k) {
        FigureCell& c = cells[static_cast<size_t>(row * kColumns + first + static_cast<int>(k))];
        c.letter = letters[k] == ' ' ? 0 : letters[k];
        c.letter_colour = d.colour;
    }
}

// What one figure puts on the cells; earlier figures are below it.
struct Layer {
    const std::vector<Drawing>& drawings;
    const std::array<bool, kCells>& text;
    FigureCells& out;
    Lines& lines;
    size_t k;  // the figure's place in drawings
    const Drawing& d() const { return drawings[k]; }
    FigureCell& at(int i) const { return out[static_cast<size_t>(i)]; }
};

void lay_panel(const Layer& l) {
    const Drawing& d = l.d();
    for_cells(cells_centred_in(d.x1 + 2, d.y1 + 2, d.x2 - 2, d.y2 - 2), [&](int i) {
        l.at(i).tier = d.figure == Figure::Panel ? 1 : -1;
        l.at(i).paper = -1;
    });
}

void lay_edge(const Layer& l) {
    if (!inside_a_bevel(l.drawings, l.k)) l.lines.box(cells_holding(l.d()));
}

void lay_groove(const Layer& l) {
    const CellRect r = cells_holding(l.d());
    if (const int row = band_row(l.drawings, l.d()); row >= 0)
        for_cells({r.c1, row, r.c2, row}, [&](int i) { l.at(i).tier = 2; });
    else
        groove(l.d(), l.text, l.lines);
}

void lay_face(const Layer& l) {
    const Drawing& d = l.d();
    for_cells(cells_centred_in(d.x1, d.y1, d.x2, d.y2), [&](int i) {
        l.at(i).paper = d.colour == 0 ? -1 : d.colour;
        l.at(i).tier = d.colour == 0 ? 1 : 0;
    });
}

void lay_lamp(const Layer& l) {
    const Drawing& d = l.d();
    const int column = std::clamp((d.x1 + d.x2) / 2 / kCellWidth, 0, kColumns - 1);
    const int row = std::clamp((d.y1 + d.y2) / 2 / kCellHeight, 0, kLines - 1);
    l.at(row * kColumns + column).paper = d.colour;
}

void lay_shadow(const Layer& l) {
    for_cells(cells_darkened(l.d()), [&](int i) { l.at(i).paper = l.d().colour; });
}

void lay_title(const Layer& l) {
    place_title(l.d(), l.out);
}

// By Figure, in its order.
constexpr void (*kLayers[])(const Layer&) = {lay_panel, lay_edge, lay_edge,   lay_panel, lay_groove,
                                             lay_face,  lay_lamp, lay_shadow, lay_title};
static_assert(std::size(kLayers) == static_cast<size_t>(Figure::Title) + 1);

// A frame around an area, drawn later, stands over what was drawn before inside it (a
// dialog box over the buttons).
void cover_what_lies_inside(const Drawing& d, FigureCells& out) {
    const CellRect r = cells_holding(d);
    if (!is_frame(d.figure) || r.r2 <= r.r1 + 1 || r.c2 <= r.c1 + 1) return;
    for_cells(r, [&](int i) {
        FigureCell& c = out[static_cast<size_t>(i)];
        c.paper = -1, c.tier = 0, c.letter = 0;
    });
    for_cells({r.c1 + 1, r.r1 + 1, r.c2 - 1, r.r2 - 1},
              [&](int i) { out[static_cast<size_t>(i)].sides = 0; });
}

// The cells whose pixels the figure drew: its area for faces, lamps, shadows and lettering,
// only the band along its edges for frames and grooves, whose inside may hold pixels drawn
// without a figure (the pager's picture), which are traced. The band reaches a few pixels
// beyond the edge, where a button's outer frame and a groove's second line lie.
void mark_covered(const Drawing& d, FigureCells& out) {
    constexpr int kReach = 4;
    auto cover = [&](int x1, int y1, int x2, int y2) {
        Drawing band = d;
        band.x1 = static_cast<int16_t>(std::max(x1 - kReach, 0));
        band.y1 = static_cast<int16_t>(std::max(y1 - kReach, 0));
        band.x2 = static_cast<int16_t>(std::min(x2 + kReach, kWidth - 1));
        band.y2 = static_cast<int16_t>(std::min(y2 + kReach, kHeight - 1));
        for_cells(cells_holding(band), [&](int i) { out[static_cast<size_t>(i)].covered = true; });
    };
    if (!is_frame(d.figure) && d.figure != Figure::Groove) return cover(d.x1, d.y1, d.x2, d.y2);
    cover(d.x1, d.y1, d.x2, d.y1);
    cover(d.x1, d.y2, d.x2, d.y2);
    cover(d.x1, d.y1, d.x1, d.y2);
    cover(d.x2, d.y1, d.x2, d.y2);
}

}  // namespace

void lay_out_figures(const std::vector<Drawing>& drawings, const std::array<bool, kCells>& text,
                     FigureCells& out) {
    out.fill(FigureCell{});
    Lines lines(out);
    for (size_t k = 0; k < drawings.size(); ++k) {
        const Drawing& d = drawings[k];
        mark_covered(d, out);
        cover_what_lies_inside(d, out);
        kLayers[static_cast<size_t>(d.figure)]({drawings, text, out, lines, k});
    }
    keep_lines_off_text(text, out);
}

char32_t line_glyph(uint8_t sides) {
    static constexpr char32_t kBySides[16] = {
        0, U'─', U'─', U'─', U'│', U'┘', U'└', U'┴', U'│', U'┐', U'┌', U'┬', U'│', U'┤', U'├', U'┼',
    };
    return kBySides[sides & 15];
}

}  // namespace pc98
