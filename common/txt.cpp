// Text VRAM is addressed linearly, line after line, as on the PC-98: a rectangle or a string
// running past column 80 continues on the next line. Cells beyond the last line are not
// written.
#include "txt.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include "encoding.h"
#include "machine.h"
#include "services.h"
#include "sjis.h"

static_assert(kTextColumns == pc98::kColumns);

namespace {

struct CellRect {
    int column1, line1, column2, line2;
};

// Corners ordered, then 0 read as 1; no clamping at the right or bottom.
CellRect normalised(int column1, int line1, int column2, int line2) {
    if (column2 < column1) std::swap(column1, column2);
    if (line2 < line1) std::swap(line1, line2);
    auto one_for_zero = [](int v) { return v == 0 ? 1 : v; };
    return {one_for_zero(column1), one_for_zero(line1), one_for_zero(column2), one_for_zero(line2)};
}

bool on_screen(int index) {
    return index >= 0 && index < pc98::kCells;
}

// Calls visit(index, n) for every cell of the rectangle that lies in text VRAM, n counting
// the cells of the rectangle row by row. Only the part on the screen is walked.
template <typename Visit>
void for_each_cell(const CellRect& r, Visit visit) {
    const int64_t width = int64_t{r.column2} - r.column1 + 1;
    for (int64_t line = r.line1; line <= r.line2; ++line) {
        const int64_t base = (line - 1) * pc98::kColumns - 1;  // index of column c: base + c
        if (base + r.column1 >= pc98::kCells) return;
        const int64_t first = std::max<int64_t>(r.column1, -base);
        const int64_t last = std::min<int64_t>(r.column2, pc98::kCells - 1 - base);
        for (int64_t column = first; column <= last; ++column)
            visit(static_cast<int>(base + column),
                  static_cast<int>((line - r.line1) * width + (column - r.column1)));
    }
}

void put_cell(int index, uint16_t word) {
    if (on_screen(index)) pc98::machine().text.chars[static_cast<size_t>(index)] = word;
}

// A second byte outside 40h-7Eh, 80h-FCh does not make a character with the lead byte.
bool valid_trail(unsigned char byte) {
    return byte >= 0x40 && byte != 0x7F && byte <= 0xFC;
}

// Writes a two-byte character at index and returns the number of cells it takes.
int put_pair(int index, unsigned char lead, unsigned char trail) {
    uint8_t row = 0;
    uint8_t column = 0;
    pc98::sjis_to_jis(lead, trail, row, column);
    auto word = static_cast<uint16_t>(column << 8 | (row - 0x20));
    put_cell(index, word);
    if (pc98::jis_row_is_half_width(row)) return 1;
    put_cell(index + 1, word | 0x8000);
    return 2;
}

struct TextSlot {
    uint8_t* block = nullptr;  // the character words (low byte first), then the attributes
    CellRect rect{};
    int cells = 0;
};
TextSlot g_slot;

}  // namespace

void txt_put(int column, int line, const char* text) {
    if (text == nullptr) return;
    int index = pc98::cell_index(column, line);
    int lead = -1;
    for (const char* p = text; *p != '\0'; ++p) {
        auto byte = static_cast<unsigned char>(*p);
        if (lead >= 0) {
            if (valid_trail(byte)) {
                index += put_pair(index, static_cast<unsigned char>(lead), byte);
                lead = -1;
                continue;
            }
            // The cell of the broken character is skipped and the byte is taken anew.
            ++index;
            lead = -1;
        }
        if (sjis_is_lead(byte)) {
            lead = byte;
            continue;
        }
        put_cell(index++, byte);
    }
}

int txt_print(int column, int line, int colour, const char* text, int effect) {
    int length = text == nullptr ? 0 : static_cast<int>(std::strlen(text));
    txt_put(column, line, text);
    int last = column + length > pc98::kColumns ? pc98::kColumns : column + length - 1;
    txt_attr(column, line, last, line, colour, effect);
    return length;
}

void txt_clear(int column1, int line1, int column2, int line2) {
    pc98::TextVram& text = pc98::machine().text;
    for_each_cell(normalised(column1, line1, column2, line2), [&text](int index, int) {
        text.chars[static_cast<size_t>(index)] = pc98::kBlankCell;
        text.attrs[static_cast<size_t>(index)] = pc98::kAttrDefault;
    });
}

void txt_attr(int column1, int line1, int column2, int line2, int colour, int effect) {
    pc98::TextVram& text = pc98::machine().text;
    uint8_t attr = txt_attr_byte(colour, effect);
    for_each_cell(normalised(column1, line1, column2, line2),
                  [&text, attr](int index, int) { text.attrs[static_cast<size_t>(index)] = attr; });
}

void txt_attr_get(int column, int line, int& colour, int& effect) {
    int index = pc98::cell_index(column, line);
    uint8_t attr = on_screen(index) ? pc98::machine().text.attrs[static_cast<size_t>(index)] : 0;
    colour = attr >> 5;
    effect = attr & 0x1E;
}

void cursor_show(int on) {
    pc98::machine().cursor.shown = on != 0;
}

void cursor_move(int column, int line) {
    pc98::Cursor& cursor = pc98::machine().cursor;
    cursor.column = column;
    cursor.line = line;
}

void fkey_line_show(int on) {
    pc98::machine().fkey_line = on != 0;
}

// A terminal has no line modes to switch: the screen is always 25 lines.
void screen_force_25() {}
void screen_restore_lines() {}

int txt_save(int column1, int line1, int column2, int line2) {
    if (g_slot.block != nullptr) return 0;
    CellRect r = normalised(column1, line1, column2, line2);
    // A rectangle with more cells than the screen cannot lie on it; refusing it also keeps
    // the size below overflow.
    int64_t width = int64_t{r.column2} - r.column1 + 1;
    int64_t height = int64_t{r.line2} - r.line1 + 1;
    if (width * height > pc98::kCells) return 0;
    int cells = static_cast<int>(width * height);
    uint8_t* block = mem_alloc(static_cast<size_t>(cells) * 3);
    if (block == nullptr) return 0;
    const pc98::TextVram& text = pc98::machine().text;
    for_each_cell(r, [&](int index, int n) {
        uint16_t word = text.chars[static_cast<size_t>(index)];
        block[2 * n] = static_cast<uint8_t>(word & 0xFF);
        block[2 * n + 1] = static_cast<uint8_t>(word >> 8);
        block[2 * cells + n] = text.attrs[static_cast<size_t>(index)];
    });
    g_slot = {block, r, cells};
    return 1;
}

void txt_restore() {
    if (g_slot.block == nullptr) return;
    const uint8_t* block = g_slot.block;
    const int cells = g_slot.cells;
    pc98::TextVram& text = pc98::machine().text;
    for_each_cell(g_slot.rect, [&](int index, int n) {
        text.chars[static_cast<size_t>(index)] =
            static_cast<uint16_t>(block[2 * n] | block[2 * n + 1] << 8);
        text.attrs[static_cast<size_t>(index)] = block[2 * cells + n];
    });
    txt_slot_reset();
}

void txt_slot_reset() {
    mem_free(g_slot.block);
    g_slot = {};
}
