#include "term_backdrop.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace pc98 {
namespace {

constexpr int kCellWidth = 8;
constexpr int kCellHeight = 16;
// A row or column counts as a line when most of its pixels are in one other colour.
constexpr int kRowLine = 5;
constexpr int kColumnLine = 9;

// Box-drawing characters by the sides a line leaves the cell through (bit 0 left, 1 right,
// 2 up, 3 down).
constexpr std::array<char32_t, 16> kBoxBySides = {
    0, U'╴', U'╶', U'─', U'╵', U'┘', U'└', U'┴', U'╷', U'┐', U'┌', U'┬', U'│', U'┤', U'├', U'┼',
};
constexpr int kLeft = 1, kRight = 2, kUp = 4, kDown = 8;

class CellPixels {
  public:
    CellPixels(const GraphicsPage& page, int column, int line)
        : page_(page), x0_(column * kCellWidth), y0_(line * kCellHeight) {}

    int at(int k, int r) const {
        return page_.pixels[static_cast<size_t>((y0_ + r) * kWidth + x0_ + k)];
    }
    // The eight pixels of row r as one word, in the order they lie in memory.
    uint64_t row(int r) const {
        uint64_t word;
        std::memcpy(&word, &page_.pixels[static_cast<size_t>((y0_ + r) * kWidth + x0_)], 8);
        return word;
    }
    // A pixel relative to the cell that may lie outside it; -1 beyond the plane.
    int around(int k, int r) const {
        int x = x0_ + k, y = y0_ + r;
        if (x < 0 || x >= kWidth || y < 0 || y >= kHeight) return -1;
        return page_.pixels[static_cast<size_t>(y * kWidth + x)];
    }

  private:
    const GraphicsPage& page_;
    int x0_, y0_;
};

static_assert(kCellWidth == 8, "a row of a cell is one 64-bit word");

// A row of eight pixels of one colour.
constexpr uint64_t row_of(int colour) {
    return 0x0101010101010101ull * static_cast<uint64_t>(colour);
}

struct Run {
    int index = -1;  // row or column of the strongest line, -1 for none
    int colour = 0;
    int count = 0;
    bool parallel = false;  // a second line runs far from it (edges of two frames meet here)
};

// The row (horizontal) or column (vertical) that is most filled by one colour other than
// the paper, if it is filled enough to count as a line.
Run strongest_line(const CellPixels& px, int paper, bool horizontal) {
    int lines = horizontal ? kCellHeight : kCellWidth;
    int length = horizontal ? kCellWidth : kCellHeight;
    int threshold = horizontal ? kRowLine : kColumnLine;
    // Most rows and columns are all paper: they are passed over without counting.
    const uint64_t paper_row = row_of(paper);
    uint64_t differs = 0;
    for (int r = 0; r < kCellHeight; ++r) differs |= px.row(r) ^ paper_row;
    uint8_t column_differs[kCellWidth];
    std::memcpy(column_differs, &differs, sizeof column_differs);
    std::array<Run, 16> found{};
    Run best;
    for (int i = 0; i < lines; ++i) {
        if (horizontal ? px.row(i) == paper_row : column_differs[i] == 0) continue;
        std::array<int, 16> counts{};
        for (int j = 0; j < length; ++j) {
            int c = horizontal ? px.at(j, i) : px.at(i, j);
            if (c != paper) ++counts[static_cast<size_t>(c)];
        }
        auto top = std::max_element(counts.begin(), counts.end());
        found[static_cast<size_t>(i)] = {i, static_cast<int>(top - counts.begin()), *top};
        if (*top > best.count) best = found[static_cast<size_t>(i)];
    }
    if (best.count < threshold) return {};
    for (int i = 0; i < lines; ++i)
        if (found[static_cast<size_t>(i)].count >= threshold &&
            std::abs(i - best.index) >= lines / 3)
            best.parallel = true;
    return best;
}

// A filled area (at least 3 x 3 pixels of one colour) shown as the block character that
// covers the same part of the cell.
bool solid_area(const CellPixels& px, const std::array<int, 16>& counts, int paper, Backdrop& out) {
    for (int colour = 0; colour < 16; ++colour) {
        if (colour == paper || counts[static_cast<size_t>(colour)] < 9) continue;
        int k0 = kCellWidth, k1 = -1, r0 = kCellHeight, r1 = -1;
        for (int r = 0; r + 2 < kCellHeight; ++r) {
            for (int k = 0; k + 2 < kCellWidth; ++k) {
                bool square = true;
                for (int dr = 0; dr < 3 && square; ++dr)
                    for (int dk = 0; dk < 3 && square; ++dk)
                        square = px.at(k + dk, r + dr) == colour;
                if (!square) continue;
                k0 = std::min(k0, k), k1 = std::max(k1, k + 2);
                r0 = std::min(r0, r), r1 = std::max(r1, r + 2);
            }
        }
        if (k1 < 0) continue;
        bool full_width = k0 <= 1 && k1 >= kCellWidth - 2;
        bool full_height = r0 <= 2 && r1 >= kCellHeight - 3;
        bool right = k0 + k1 >= kCellWidth;   // centre in the right half
        bool lower = r0 + r1 >= kCellHeight;  // centre in the lower half
        static constexpr char32_t kQuadrant[2][2] = {{U'▘', U'▝'}, {U'▖', U'▗'}};
        out.glyph = full_width && full_height ? U'█'
                    : full_width              ? (lower ? U'▄' : U'▀')
                    : full_height             ? (right ? U'▐' : U'▌')
                                              : kQuadrant[lower][right];
        out.ink = colour;
        return true;
    }
    return false;
}

// A horizontal and a vertical line crossing in the cell: the sides their arms reach.
int crossing_sides(const CellPixels& px, int paper, const Run& h, const Run& v) {
    int sides = 0;
    for (int k = 0; k < kCellWidth; ++k)
        if (px.at(k, h.index) != paper) sides |= k < v.index ? kLeft : k > v.index ? kRight : 0;
    for (int r = 0; r < kCellHeight; ++r)
        if (px.at(v.index, r) != paper) sides |= r < h.index ? kUp : r > h.index ? kDown : 0;
    return sides;
}

// Short pieces of line (a corner, a line's end): the sides through which a line continues
// into the neighbouring cell, and the colour most of those pixels have.
int continuing_sides(const CellPixels& px, int paper, int& ink) {
    std::array<int, 16> counts{};
    int sides = 0;
    auto crosses = [&](int k, int r, int dk, int dr, int side) {
        int c = px.at(k, r);
        if (c == paper || px.around(k + dk, r + dr) != c) return;
        sides |= side;
        ++counts[static_cast<size_t>(c)];
    };
    for (int r = 0; r < kCellHeight; ++r) {
        crosses(0, r, -1, 0, kLeft);
        crosses(kCellWidth - 1, r, 1, 0, kRight);
    }
    for (int k = 0; k < kCellWidth; ++k) {
        crosses(k, 0, 0, -1, kUp);
        crosses(k, kCellHeight - 1, 0, 1, kDown);
    }
    ink = static_cast<int>(std::max_element(counts.begin(), counts.end()) - counts.begin());
    return sides;
}

// Lines near an edge of the cell keep to that edge, so that a frame drawn 1 pixel inside a
// cell boundary stays at the boundary.
char32_t horizontal_glyph(int row) {
    return row <= 3 ? U'▔' : row >= 12 ? U'▁' : U'─';
}
char32_t vertical_glyph(int column) {
    return column <= 1 ? U'▏' : column >= 6 ? U'▕' : U'│';
}

// True when the 8 x 16 pixels of the cell differ between the two planes.
bool cell_changed(const std::array<uint8_t, kWidth * kHeight>& a,
                  const std::array<uint8_t, kWidth * kHeight>& b, int column, int line) {
    for (int r = 0; r < kCellHeight; ++r) {
        const size_t at =
            static_cast<size_t>((line * kCellHeight + r) * kWidth + column * kCellWidth);
        if (std::memcmp(a.data() + at, b.data() + at, kCellWidth) != 0) return true;
    }
    return false;
}

}  // namespace

Backdrop classify(const GraphicsPage& page, int column, int line, bool wants_glyph) {
    CellPixels px(page, column, line);
    // Most cells are of one colour.
    const uint64_t first = px.row(0);
    bool plain = first == row_of(static_cast<int>(first & 0xFF));
    for (int r = 1; r < kCellHeight && plain; ++r) plain = px.row(r) == first;
    if (plain) return Backdrop{.paper = static_cast<int>(first & 0xFF)};
    std::array<int, 16> counts{};
    for (int r = 0; r < kCellHeight; ++r)
        for (int k = 0; k < kCellWidth; ++k) ++counts[static_cast<size_t>(px.at(k, r))];
    Backdrop out;
    out.paper = static_cast<int>(std::max_element(counts.begin(), counts.end()) - counts.begin());
    if (!wants_glyph || counts[static_cast<size_t>(out.paper)] == kCellWidth * kCellHeight)
        return out;
    if (solid_area(px, counts, out.paper, out)) return out;

    Run h = strongest_line(px, out.paper, true);
    Run v = strongest_line(px, out.paper, false);
    if (h.index >= 0 && v.index >= 0) {
        out.glyph = kBoxBySides[static_cast<size_t>(crossing_sides(px, out.paper, h, v))];
        out.ink = h.colour;
    } else if (h.index >= 0) {
        out.glyph = h.parallel ? U'═' : horizontal_glyph(h.index);
        out.ink = h.colour;
    } else if (v.index >= 0) {
        out.glyph = v.parallel ? U'║' : vertical_glyph(v.index);
        out.ink = v.colour;
    } else {
        out.glyph = kBoxBySides[static_cast<size_t>(continuing_sides(px, out.paper, out.ink))];
    }
    return out;
}

void BackdropCache::refresh(const GraphicsPage& page) {
    if (page_ != nullptr && page.pixels == copy_) {
        page_ = &page;
        return;
    }
    for (int line = 0; line < kLines; ++line)
        for (int column = 0; column < kColumns; ++column)
            if (page_ == nullptr || cell_changed(page.pixels, copy_, column, line))
                known_[static_cast<size_t>(line * kColumns + column)] = Known::kNothing;
    copy_ = page.pixels;
    page_ = &page;
}

Backdrop& BackdropCache::known(int column, int line, Known wanted) {
    const size_t i = static_cast<size_t>(line * kColumns + column);
    if (known_[i] < wanted) {
        cells_[i] = classify(*page_, column, line, wanted == Known::kAll);
        known_[i] = wanted;
    }
    return cells_[i];
}

int BackdropCache::paper(int column, int line) {
    return known(column, line, Known::kPaper).paper;
}

const Backdrop& BackdropCache::traced(int column, int line) {
    return known(column, line, Known::kAll);
}

}  // namespace pc98
