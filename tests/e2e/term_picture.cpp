/*
 * Turns the cells of a terminal session into two records: a PNG drawn from Unifont glyphs, and a
 * text dump of characters and colours. Both walk the grid row by row through TermSession::cell and
 * skip cells with empty text, so a wide character is handled once, from its left half. Neither
 * reads from the program: they show the screen as the session last took it in, so the caller waits
 * for it to settle first.
 */
#include "term_picture.h"

#include <png.h>

#include <cstdio>
#include <map>
#include <tuple>
#include <vector>

#include "encoding.h"
#include "term_session.h"
#include "unifont.h"

namespace {

constexpr int kCellWidth = 8;
constexpr int kCellHeight = 16;

// Decodes just the first character, so combining marks after it are not drawn. The lead byte picks
// the length: C3 A9 gives 0x03 << 6 | 0x29 = 0xE9. Empty text or a sequence cut short gives 0.
char32_t first_code_point(const std::string& utf8) {
    if (utf8.empty()) return 0;
    const auto b = [&](size_t i) { return static_cast<unsigned char>(utf8[i]); };
    if (b(0) < 0x80) return b(0);
    if (b(0) < 0xE0 && utf8.size() >= 2) return (b(0) & 0x1F) << 6 | (b(1) & 0x3F);
    if (b(0) < 0xF0 && utf8.size() >= 3)
        return (b(0) & 0x0F) << 12 | (b(1) & 0x3F) << 6 | (b(2) & 0x3F);
    if (utf8.size() >= 4)
        return (b(0) & 0x07) << 18 | (b(1) & 0x3F) << 12 | (b(2) & 0x3F) << 6 | (b(3) & 0x3F);
    return 0;
}

}  // namespace

bool write_terminal_picture(const TermSession& t, const std::string& path) {
    const int width = t.columns() * kCellWidth, height = t.lines() * kCellHeight;
    std::vector<uint8_t> rgb(static_cast<size_t>(width * height * 3));
    auto put = [&](int x, int y, const uint8_t* c) {
        // Clips pixels past the edge, such as the extra bold pixel in the last column; unclipped,
        // it would land at the start of the next pixel row or beyond the buffer.
        if (x < 0 || x >= width || y < 0 || y >= height) return;
        std::copy_n(c, 3, rgb.begin() + (y * width + x) * 3);
    };
    for (int line = 0; line < t.lines(); ++line) {
        for (int column = 0; column < t.columns(); ++column) {
            const ScreenCell c = t.cell(line, column);
            if (c.text.empty()) continue;  // the right half of a wide character
            const uint8_t* ink = c.reverse ? c.bg : c.fg;
            const uint8_t* paper = c.reverse ? c.fg : c.bg;
            const int cells = c.width == 2 ? 2 : 1;
            const int x0 = column * kCellWidth, y0 = line * kCellHeight;
            for (int y = 0; y < kCellHeight; ++y)
                for (int x = 0; x < cells * kCellWidth; ++x) put(x0 + x, y0 + y, paper);
            const pc98::Glyph& g = pc98::unifont_glyph(first_code_point(c.text));
            // A glyph 8 pixels wide in a two-cell character is centred in its 16 pixels: (16 - 8)
            // / 2 = 4.
            const int shift = g.width == 8 && cells == 2 ? 4 : 0;
            for (int y = 0; y < kCellHeight; ++y)
                for (int x = 0; x < g.width; ++x)
                    if (g.rows[static_cast<size_t>(y)] & (0x8000 >> x)) {
                        put(x0 + shift + x, y0 + y, ink);
                        // Bold repeats each pixel one to the right. What spills over the cell's
                        // edge is painted over by the paper of the next cell, which is drawn
                        // later.
                        if (c.bold) put(x0 + shift + x + 1, y0 + y, ink);
                    }
            if (c.underline)
                for (int x = 0; x < cells * kCellWidth; ++x) put(x0 + x, y0 + kCellHeight - 1, ink);
        }
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    // A row stride of 0 tells libpng that rows are packed without padding, as rgb is laid out.
    const bool ok = png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return ok;
}

std::string terminal_dump(const TermSession& t) {
    using Pair = std::tuple<int, int, int, int, int, int, int>;
    std::vector<std::vector<std::pair<std::string, Pair>>> rows;
    std::map<Pair, char> keys;
    for (int line = 0; line < t.lines(); ++line) {
        rows.emplace_back();
        for (int column = 0; column < t.columns(); ++column) {
            const ScreenCell c = t.cell(line, column);
            if (c.text.empty()) continue;
            // A blank shows no ink: its foreground is whatever the pen last was.
            const uint8_t* ink = c.text == " " && !c.reverse && !c.underline ? c.bg : c.fg;
            const Pair p{ink[0],
                         ink[1],
                         ink[2],
                         c.bg[0],
                         c.bg[1],
                         c.bg[2],
                         (c.reverse ? 1 : 0) | (c.bold ? 2 : 0) | (c.underline ? 4 : 0)};
            // Only collects the pair; letters can be given once all pairs are known and sorted.
            keys[p] = 0;
            // A trailing NUL marks a wide character. It is cut off again below, where the cell
            // gets two colour letters, so the colour row keeps one letter for each column.
            rows.back().emplace_back(c.width == 2 ? c.text + '\0' : c.text, p);
        }
    }
    // Letters in the order of the colours, so that one screen always gets the same ones.
    char next = 'A';
    for (auto& [p, key] : keys) key = next++;
    std::string chars, colours, legend;
    for (const auto& row : rows) {
        for (const auto& [text, p] : row) {
            const bool wide = text.back() == '\0';
            chars += wide ? text.substr(0, text.size() - 1) : text;
            colours += std::string(wide ? 2 : 1, keys[p]);
        }
        chars += '\n';
        colours += '\n';
    }
    for (const auto& [p, key] : keys) {
        // The longest line, with every colour part at 255, takes about 40 characters, so 96 is
        // ample.
        char row[96];
        std::snprintf(row, sizeof row, "%c fg %d,%d,%d bg %d,%d,%d flags %d\n", key, std::get<0>(p),
                      std::get<1>(p), std::get<2>(p), std::get<3>(p), std::get<4>(p),
                      std::get<5>(p), std::get<6>(p));
        legend += row;
    }
    return chars + colours + legend;
}
