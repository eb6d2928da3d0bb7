// A figure's pixels fall on cells in three ways. Its lines lie in the cell that holds the
// pixel of the edge. Its area covers the cells whose centre lies inside it, so two faces
// one cell row apart do not share a row. A shadow is a few pixels thin and covers each cell
// it darkens for a good part, or it would vanish.
#include "term_figures.h"

#include <algorithm>
#include <iterator>
#include <string_view>
#include <vector>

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

bool under_a_later_frame(const std::vector<Drawing>& drawings, size_t k, int row, int column) {
    for (size_t j = k + 1; j < drawings.size(); ++j) {
        if (!is_frame(drawings[j].figure)) continue;
        const CellRect r = cells_holding(drawings[j]);
        if (row >= r.r1 && row <= r.r2 && column >= r.c1 && column <= r.c2) return true;
    }
    return false;
}

// A vertical groove on a cell boundary stands in the cell left or right of it with less
// text over its length, or in the one that holds its place. Text under a frame drawn later
// does not count; while such a frame stands over the groove, the line stays where it went
// before.
int groove_column(const std::vector<Drawing>& drawings, size_t k,
                  const std::array<bool, kCells>& text, const std::vector<GroovePlace>& before,
                  std::vector<GroovePlace>& now) {
    const Drawing& d = drawings[k];
    const CellRect r = cells_holding(d);
    const int right = std::clamp((d.x1 + 1) / kCellWidth, 0, kColumns - 1);
    const int left = std::clamp((d.x1 - 1) / kCellWidth, 0, kColumns - 1);
    int on_text_right = 0, on_text_left = 0;
    bool hidden = false;
    for (int row = r.r1; row <= r.r2; ++row) {
        if (under_a_later_frame(drawings, k, row, left)) {
            hidden = true;
            continue;
        }
        on_text_right += text[static_cast<size_t>(row * kColumns + right)];
        on_text_left += text[static_cast<size_t>(row * kColumns + left)];
    }
    const auto known = std::find_if(before.begin(), before.end(),
                                    [&](const GroovePlace& p) { return p.groove == d; });
    int column = on_text_left != on_text_right ? (on_text_left < on_text_right ? left : right)
                 : d.x1 / kCellWidth == left   ? left
                                               : right;
    if (hidden && known != before.end()) column = known->column;
    now.push_back({d, column});
    return column;
}

// The columns where vertical grooves cross the horizontal groove d, in order.
std::vector<int> crossings(const std::vector<Drawing>& drawings, const Drawing& d) {
    std::vector<int> columns;
    for (const Drawing& v : drawings)
        if (v.figure == Figure::Groove && v.y2 - v.y1 > v.x2 - v.x1 && v.x1 > d.x1 && v.x1 < d.x2 &&
            v.y1 <= d.y1 + 1 && v.y2 >= d.y1 - 1)
            columns.push_back(v.x1 / kCellWidth);
    std::sort(columns.begin(), columns.end());
    columns.erase(std::unique(columns.begin(), columns.end()), columns.end());
    return columns;
}

// A groove is two pixel lines either side of its place; on a cell boundary it may stand in
// the cell above or below (left or right): the one without text. A horizontal groove does so
// piece by piece between the vertical grooves that cross it (a grid's boxes: each day's edge
// finds its own row); a piece that would cross text is left out whole, as bits of it between
// words would read as junk.
void groove(const std::vector<Drawing>& drawings, size_t k, const std::array<bool, kCells>& text,
            Lines& lines, const std::vector<GroovePlace>& before, std::vector<GroovePlace>& now) {
    const Drawing& d = drawings[k];
    const CellRect r = cells_holding(d);
    // A tick shorter than a row has no cells of its own: it would stand beside the line.
    if (d.y2 - d.y1 > d.x2 - d.x1 && d.y2 - d.y1 < kCellHeight) return;
    if (d.y2 - d.y1 <= d.x2 - d.x1) {
        std::vector<int> bounds = crossings(drawings, d);
        bounds.insert(bounds.begin(), r.c1);
        bounds.push_back(r.c2);
        // The pieces keep to one row where they can, and the row of the piece before.
        std::vector<int> rows;
        for (int y : {d.y1 + 1, d.y1 - 1})
            rows.push_back(std::clamp(y / kCellHeight, 0, kLines - 1));
        if (!text_in_row(text, rows[1], r.c1, r.c2) && text_in_row(text, rows[0], r.c1, r.c2))
            std::swap(rows[0], rows[1]);
        for (size_t piece = 0; piece + 1 < bounds.size(); ++piece) {
            const int c1 = bounds[piece], c2 = bounds[piece + 1];
            for (const int row : rows) {
                if (text_in_row(text, row, c1, c2)) continue;
                lines.horizontal(row, c1, c2);
                if (row != rows[0]) std::swap(rows[0], rows[1]);
                break;
            }
        }
        return;
    }
    lines.vertical(groove_column(drawings, k, text, before, now), r.r1, r.r2);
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
// a row (a vertical line there, or a straight run of line bounded by text on both ends), and then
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
    // A vertical line that runs on above and below (a grid's line between two days) keeps its
    // blank cell between two texts: it is what keeps them apart. A shorter one is a mark that
    // would read as a stroke between two words.
    std::vector<bool> through(kCells, false);
    for (int row = 1; row + 1 < kLines; ++row)
        for (int column = 0; column < kColumns; ++column)
            through[static_cast<size_t>(row * kColumns + column)] =
                (at(row - 1, column).sides & kSideDown) && (at(row + 1, column).sides & kSideUp) &&
                (at(row, column).sides & kAlong) == kAlong;
    for (int row = 0; row < kLines; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            FigureCell& c = at(row, column);
            if (is_text(row, column)) c.sides = 0;
            if (is_text(row, column - 1) && is_text(row, column + 1) &&
                !through[static_cast<size_t>(row * kColumns + column)])
                c.sides &= ~kAlong;
        }
        for (int column = 0; column < kColumns;) {
            if (!(at(row, column).sides & kAcross)) {
                ++column;
                continue;
            }
            int end = column;
            bool joined = at(row, column).sides & kAlong;
            while (end + 1 < kColumns && (at(row, end + 1).sides & kAcross))
                joined |= (at(row, ++end).sides & kAlong) != 0;
            // A run that turns a corner or meets a line is an edge, not a piece between words.
            if (!joined && is_text(row, column - 1) && is_text(row, end + 1))
                for (int k = column; k <= end; ++k) at(row, k).sides &= ~kAcross;
            column = end + 1;
        }
    }
    for (int row = 0; row < kLines; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            uint8_t& s = at(row, column).sides;
            // A corner keeps its arm towards text: a box's corner beside its title.
            const bool corner =
                (s & kAcross) && (s & kAcross) != kAcross && (s & kAlong) && (s & kAlong) != kAlong;
            auto cut = [&](uint8_t mine, bool keep, bool towards_text) {
                if (!keep && !(corner && towards_text)) s &= ~mine;
            };
            cut(kSideLeft, column > 0 && (at(row, column - 1).sides & kSideRight),
                is_text(row, column - 1));
            cut(kSideRight, column + 1 < kColumns && (at(row, column + 1).sides & kSideLeft),
                is_text(row, column + 1));
            cut(kSideUp, row > 0 && (at(row - 1, column).sides & kSideDown), false);
            cut(kSideDown, row + 1 < kLines && (at(row + 1, column).sides & kSideUp), false);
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
    std::vector<CellRect>& boxes;  // by figure, where each frame's lines went; empty if none
    const std::vector<GroovePlace>& grooves_before;
    std::vector<GroovePlace>& grooves_now;
    size_t k;  // the figure's place in drawings
    const Drawing& d() const { return drawings[k]; }
    FigureCell& at(int i) const { return out[static_cast<size_t>(i)]; }
};

void lay_panel(const Layer& l) {
    const Drawing& d = l.d();
    for_cells(cells_centred_in(d.x1 + 2, d.y1 + 2, d.x2 - 2, d.y2 - 2), [&](int i) {
        l.at(i).tier = d.figure == Figure::Panel ? kTierPanel : kTierPressed;
        l.at(i).paper = -1;
    });
}

bool overlap(const Drawing& a, const Drawing& b) {
    return a.x1 <= b.x2 && b.x1 <= a.x2 && a.y1 <= b.y2 && b.y1 <= a.y2;
}

bool encloses(const Drawing& outer, const Drawing& inner) {
    return outer.x1 <= inner.x1 && outer.y1 <= inner.y1 && outer.x2 >= inner.x2 &&
           outer.y2 >= inner.y2;
}

// A frame across whose outline an earlier figure runs stands over the screen drawn before
// it, as a dialog box does: nothing of that screen's lines goes on into its edges.
bool stands_over(const std::vector<Drawing>& drawings, size_t k) {
    const Drawing& f = drawings[k];
    for (size_t j = 0; j < k; ++j) {
        const Drawing& g = drawings[j];
        if (g.figure != Figure::Day && overlap(f, g) && !encloses(f, g) && !encloses(g, f))
            return true;
    }
    return false;
}

bool casts_shadow(const std::vector<Drawing>& drawings, size_t k) {
    const Drawing& f = drawings[k];
    return std::any_of(drawings.begin() + static_cast<long>(k) + 1, drawings.end(),
                       [&](const Drawing& s) {
                           return s.figure == Figure::Shadow && (s.x1 == f.x2 || s.y1 == f.y2);
                       });
}

bool shadowed(const Layer& l, const CellRect& cells) {
    for (size_t j = l.k + 1; j < l.drawings.size(); ++j) {
        if (l.drawings[j].figure != Figure::Shadow) continue;
        const CellRect s = cells_darkened(l.drawings[j]);
        if (s.c1 <= cells.c2 && cells.c1 <= s.c2 && s.r1 <= cells.r2 && cells.r1 <= s.r2)
            return true;
    }
    return false;
}

// A box's edges on rows of their own: the bottom one above the shadow that shares its row,
// the top one above a first row of text when its place is the boundary of that row and
// the row above is free; else the top edge runs along the title, which stands in it.
CellRect box_cells(const Layer& l) {
    const Drawing& d = l.d();
    CellRect r = cells_holding(d);
    if (r.r2 - 1 > r.r1 && shadowed(l, {r.c1, r.r2, r.c2, r.r2})) --r.r2;
    if (r.c2 - 1 > r.c1 && shadowed(l, {r.c2, r.r1, r.c2, r.r2})) --r.c2;
    if (d.y1 % kCellHeight == 0 && r.r1 > 0 && text_in_row(l.text, r.r1, r.c1 + 1, r.c2 - 1) &&
        !text_in_row(l.text, r.r1 - 1, r.c1, r.c2))
        --r.r1;
    return r;
}

// A frame a pixel or two thin is one line, in the row (column) of its two without text,
// reaching the edges of the box it lies in when it stops a cell short of them.
void lay_thin(const Layer& l) {
    const Drawing& d = l.d();
    CellRect r = cells_holding(d);
    CellRect around{-1, -1, -1, -1};
    for (size_t j = l.k; j-- > 0;)
        if (l.boxes[j].c1 >= 0 && encloses(l.drawings[j], d)) {
            around = l.boxes[j];
            break;
        }
    if (d.y2 - d.y1 < 4) {
        const int row = text_in_row(l.text, r.r1, r.c1, r.c2) ? r.r2 : r.r1;
        if (around.c1 >= 0 && r.c1 - around.c1 <= 1) r.c1 = around.c1;
        if (around.c1 >= 0 && around.c2 - r.c2 <= 1) r.c2 = around.c2;
        l.lines.horizontal(row, r.c1, r.c2);
    } else {
        int on_first = 0, on_second = 0;
        for (int row = r.r1; row <= r.r2; ++row) {
            on_first += l.text[static_cast<size_t>(row * kColumns + r.c1)];
            on_second += l.text[static_cast<size_t>(row * kColumns + r.c2)];
        }
        if (around.c1 >= 0 && r.r1 - around.r1 <= 1) r.r1 = around.r1;
        if (around.c1 >= 0 && around.r2 - r.r2 <= 1) r.r2 = around.r2;
        l.lines.vertical(on_first > on_second ? r.c2 : r.c1, r.r1, r.r2);
    }
}

void lay_edge(const Layer& l) {
    const Drawing& d = l.d();
    if (inside_a_bevel(l.drawings, l.k)) return;
    if (d.y2 - d.y1 < 4 || d.x2 - d.x1 < 4) return lay_thin(l);
    if (!stands_over(l.drawings, l.k)) {
        // A sunken area is a field: its own darker grey keeps it where lines cannot.
        if (d.figure == Figure::Sunken)
            for_cells(cells_centred_in(d.x1 + 2, d.y1 + 2, d.x2 - 2, d.y2 - 2),
                      [&](int i) { l.at(i).tier = kTierPressed; });
        l.boxes[l.k] = cells_holding(d);
        return l.lines.box(l.boxes[l.k]);
    }
    const CellRect r = box_cells(l);
    const bool dialog = casts_shadow(l.drawings, l.k);
    for_cells(r, [&](int i) {
        FigureCell& c = l.at(i);
        c.sides = 0, c.other_day = false;
        if (dialog) c.tier = kTierBox, c.paper = -1;
    });
    l.boxes[l.k] = r;
    l.lines.box(r);
}

void lay_groove(const Layer& l) {
    const Drawing& d = l.d();
    if (const int row = band_row(l.drawings, d); row >= 0) {
        const auto [c1, c2] = centres_in(d.x1, d.x2, kCellWidth, kColumns);
        for_cells({c1, row, c2, row}, [&](int i) { l.at(i).tier = kTierBand; });
    } else {
        groove(l.drawings, l.k, l.text, l.lines, l.grooves_before, l.grooves_now);
    }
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

// A clean band: nothing of the lines below shows through it.
void lay_shadow(const Layer& l) {
    for_cells(cells_darkened(l.d()), [&](int i) {
        l.at(i).paper = l.d().colour;
        l.at(i).sides = 0;
    });
}

void lay_title(const Layer& l) {
    place_title(l.d(), l.out);
}

void lay_day(const Layer& l) {
    const Drawing& d = l.d();
    for_cells(cells_centred_in(d.x1, d.y1, d.x2, d.y2),
              [&](int i) { l.at(i).other_day = d.colour == 1; });
}

// By Figure, in its order.
constexpr void (*kLayers[])(const Layer&) = {lay_panel, lay_edge, lay_edge,   lay_panel, lay_groove,
                                             lay_face,  lay_lamp, lay_shadow, lay_title, lay_day};
static_assert(std::size(kLayers) == static_cast<size_t>(Figure::Day) + 1);

// A frame around an area, drawn later, stands over what was drawn before inside it (a
// dialog box over the buttons).
void cover_what_lies_inside(const std::vector<Drawing>& drawings, size_t k, FigureCells& out) {
    const Drawing& d = drawings[k];
    const CellRect r = cells_holding(d);
    if (!is_frame(d.figure) || r.r2 <= r.r1 + 1 || r.c2 <= r.c1 + 1) return;
    if (inside_a_bevel(drawings, k)) return;  // its outer frame covered the same
    for_cells(r, [&](int i) {
        FigureCell& c = out[static_cast<size_t>(i)];
        c.paper = -1, c.tier = kTierPlain, c.letter = 0, c.other_day = false;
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
    if (d.figure == Figure::Day) return;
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
    const std::vector<GroovePlace> grooves_before = std::move(out.groove_places);
    out.cells.fill(FigureCell{});
    out.groove_places.clear();
    Lines lines(out);
    std::vector<CellRect> boxes(drawings.size(), CellRect{-1, -1, -1, -1});
    for (size_t k = 0; k < drawings.size(); ++k) {
        const Drawing& d = drawings[k];
        mark_covered(d, out);
        cover_what_lies_inside(drawings, k, out);
        kLayers[static_cast<size_t>(d.figure)](
            {drawings, text, out, lines, boxes, grooves_before, out.groove_places, k});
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
