// Reading the text screen back in tests: the characters of a run of cells as UTF-8, and the
// colour and effects of a cell.
#pragma once

#include <cstdint>
#include <string>

#include "encoding.h"
#include "gr.h"
#include "machine.h"
#include "txt.h"

// The character word of a cell: a byte in the low half, or a JIS character's row and column.
inline uint16_t char_word(const pc98::TextVram& text, int column, int line) {
    return text.chars[static_cast<std::size_t>(pc98::cell_index(column, line))];
}

// The low bytes of count cells from the column: the text of cells that hold single bytes.
inline std::string cell_bytes(const pc98::TextVram& text, int column, int line, int count) {
    std::string bytes;
    for (int c = column; c < column + count; ++c)
        bytes += static_cast<char>(char_word(text, c, line) & 0xFF);
    return bytes;
}

// The Shift-JIS text of count cells from the column (two cells per double-width character).
inline std::string cells_sjis(const pc98::TextVram& text, int column, int line, int count) {
    std::string sjis;
    for (int c = column; c < column + count; ++c) {
        const uint16_t word = char_word(text, c, line);
        if ((word >> 8) == 0) {
            sjis += static_cast<char>(word & 0xFF);
        } else if ((word & 0x8000) == 0) {
            uint8_t lead = 0, trail = 0;
            pc98::jis_to_sjis(static_cast<uint8_t>((word & 0xFF) + 0x20),
                              static_cast<uint8_t>((word >> 8) & 0x7F), lead, trail);
            sjis += static_cast<char>(lead);
            sjis += static_cast<char>(trail);
        }
    }
    return sjis;
}

// The same as UTF-8.
inline std::string cells_text(const pc98::TextVram& text, int column, int line, int count) {
    return pc98::sjis_to_utf8(cells_sjis(text, column, line, count));
}

// The same of the machine's screen, in Shift-JIS and in UTF-8.
inline std::string screen_sjis(int column, int line, int count) {
    return cells_sjis(pc98::machine().text, column, line, count);
}
inline std::string screen_text(int column, int line, int count) {
    return cells_text(pc98::machine().text, column, line, count);
}

// The attribute byte of a cell: colour in the top three bits, then the effects.
inline uint8_t attr_at(const pc98::TextVram& text, int column, int line) {
    return text.attrs[static_cast<std::size_t>(pc98::cell_index(column, line))];
}

inline bool reversed(const pc98::TextVram& text, int column, int line) {
    return (attr_at(text, column, line) & pc98::kAttrReverse) != 0;
}

inline int colour_at(const pc98::TextVram& text, int column, int line) {
    return attr_at(text, column, line) >> 5;
}

// Where a Shift-JIS text of single-byte cells first stands on the screen: its column and line,
// or {0, 0}.
struct CellPlace {
    int column = 0, line = 0;
};
inline CellPlace find_on_screen(const pc98::TextVram& text, const std::string& sjis) {
    for (int line = 1; line <= pc98::kLines; ++line) {
        const std::size_t at = cell_bytes(text, 1, line, pc98::kColumns).find(sjis);
        if (at != std::string::npos) return {static_cast<int>(at) + 1, line};
    }
    return {};
}

// The raised frame on the drawn page that holds count cells from the place whole, with room
// for at least one cell between them and its edges; nullptr when there is none.
inline const pc98::Drawing* frame_around(const CellPlace& p, int count) {
    const pc98::Machine& m = pc98::machine();
    const int x1 = (p.column - 1) * 8, x2 = (p.column + count - 1) * 8 - 1;
    const int y1 = (p.line - 1) * 16, y2 = p.line * 16 - 1;
    for (const pc98::Drawing& d : m.pages[static_cast<std::size_t>(m.drawn_page)].drawings)
        if (d.figure == pc98::Figure::Raised && d.x1 < x1 - 4 && d.x2 > x2 + 4 && d.y1 < y1 &&
            d.y2 > y2)
            return &d;
    return nullptr;
}

// A screen where every cell and pixel of the drawn page differs from its neighbours, so that
// a restore that misses or shifts anything shows.
inline void fill_screen_with_pattern() {
    pc98::Machine& m = pc98::machine();
    for (int i = 0; i < pc98::kCells; ++i) {
        m.text.chars[static_cast<size_t>(i)] = static_cast<uint16_t>(0x21 + i % 90);
        m.text.attrs[static_cast<size_t>(i)] = static_cast<uint8_t>((i * 7) | 1);
    }
    auto& pixels = m.pages[static_cast<size_t>(m.drawn_page)].pixels;
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<uint8_t>((i * 5 + i / pc98::kWidth) % 16);
}

// Whether a window could save what it covers now: both save slots are empty.
inline bool save_slots_free() {
    if (!txt_save(1, 1, 1, 1)) return false;
    txt_restore();
    if (!gr_save(0, 0, 0, 0)) return false;
    gr_restore();
    return true;
}
