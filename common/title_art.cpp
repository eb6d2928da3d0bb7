#include "title_art.h"

#include <optional>
#include <string>
#include <string_view>

#include "drawings.h"
#include "gr.h"
#include "unifont.h"

namespace {

constexpr int kCellSize = 32;
constexpr int kLetterWidth = 16;
constexpr int kLetterHeight = 16;
constexpr int kCellRowBytes = kCellSize / 8;
constexpr int kTitleRow = 17;
constexpr int kTitleBody = 5;
constexpr int kTitleShadow = 8;

// The words, each padded with blanks to whole cells of two letters; a blank is an empty half.
// The schedule manager's words must keep their order: its views name their cells by number.
constexpr std::string_view kWords[] = {
    "VEvivozad ", "Schedule", "Calendar", "Search",     "Today ",       "Weekly",
    " Monthly  ", "Plan",     "Address ", "Telephone ", "Pocket Bell ",
};

constexpr int count_cells() {
    int count = 0;
    for (std::string_view word : kWords) count += static_cast<int>(word.size() / 2);
    return count;
}
constexpr int kCellCount = count_cells();

using Grid = std::array<std::array<bool, kCellSize>, kCellSize>;

// Each cell is made when it is first drawn: a screen shows a few words of the table.
std::array<std::optional<TitleCell>, kCellCount> g_cells;

// The letter at x0 as a bitmap twice as wide as the font's half-width glyph.
void put_letter(Grid& letter, char c, int x0) {
    if (c == ' ') return;
    const pc98::Glyph& glyph = pc98::unifont_glyph(static_cast<unsigned char>(c));
    if (glyph.width == 0) return;
    const int scale = kLetterWidth / glyph.width;
    for (int y = 0; y < kLetterHeight; ++y) {
        for (int x = 0; x < kLetterWidth; ++x) {
            const int source = x / scale;
            letter[y][x0 + x] = (glyph.rows[y] & (0x8000 >> source)) != 0;
        }
    }
}

bool at(const Grid& g, int y, int x) {
    return y >= 0 && y < kCellSize && x >= 0 && x < kCellSize && g[y][x];
}

// The letters grown by one pixel in every direction.
Grid grown(const Grid& letter) {
    Grid g{};
    for (int y = 0; y < kCellSize; ++y)
        for (int x = 0; x < kCellSize; ++x)
            for (int dy = -1; dy <= 1 && !g[y][x]; ++dy)
                for (int dx = -1; dx <= 1 && !g[y][x]; ++dx) g[y][x] = at(letter, y + dy, x + dx);
    return g;
}

void set_bit(std::array<uint8_t, kTitleCellBytes>& plane, int y, int x) {
    plane[y * kCellRowBytes + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
}

// Body: the outline around the strokes. Shadow: the outlined shape moved one pixel right
// and down, where the shape itself does not lie.
TitleCell make_cell(char left, char right) {
    Grid letter{};
    put_letter(letter, left, 0);
    put_letter(letter, right, kLetterWidth);
    const Grid shape = grown(letter);
    TitleCell cell;
    for (int y = 0; y < kCellSize; ++y) {
        for (int x = 0; x < kCellSize; ++x) {
            if (shape[y][x] && !letter[y][x]) set_bit(cell.body, y, x);
            if (at(shape, y - 1, x - 1) && !shape[y][x]) set_bit(cell.shadow, y, x);
        }
    }
    return cell;
}

// The two letters of a cell, as the words table spells them; blanks outside it.
std::string_view letters_of_cell(int index) {
    for (std::string_view word : kWords) {
        const int count = static_cast<int>(word.size() / 2);
        if (index < count) return word.substr(static_cast<size_t>(2 * index), 2);
        index -= count;
    }
    return "  ";
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

}  // namespace

TitleWord title_word(const char* letters) {
    if (letters == nullptr) return {};
    int first = 0;
    for (std::string_view word : kWords) {
        const int count = static_cast<int>(word.size() / 2);
        if (trimmed(word) == letters) return TitleWord{first, count};
        first += count;
    }
    return {};
}

int title_cell_count() {
    return kCellCount;
}

const TitleCell& title_cell(int index) {
    static const TitleCell kEmpty{};
    if (index < 0 || index >= kCellCount) return kEmpty;
    std::optional<TitleCell>& cell = g_cells[static_cast<size_t>(index)];
    if (!cell) {
        const std::string_view letters = letters_of_cell(index);
        cell = make_cell(letters[0], letters[1]);
    }
    return *cell;
}

void draw_title_cells(int column, int pixel_row, int first_cell, int last_offset, int body_colour,
                      int shadow_colour) {
    std::string letters;
    for (int k = 0; k <= last_offset; ++k) {
        const TitleCell& cell = title_cell(first_cell + k);
        const int byte_column = column + k * kCellRowBytes;
        gr_pattern(byte_column, pixel_row, cell.body.data(), kCellSize, kCellSize, body_colour);
        gr_pattern(byte_column, pixel_row, cell.shadow.data(), kCellSize, kCellSize, shadow_colour);
        letters += letters_of_cell(first_cell + k);
    }
    if (last_offset < 0) return;
    const int x1 = 8 * (column - 1), y1 = pixel_row - 1;
    drawing_note(pc98::Figure::Title,
                 {x1, y1, x1 + kCellSize * (last_offset + 1) - 1, y1 + kCellSize - 1}, body_colour,
                 letters);
}

void draw_title_art(int column, int first_cell, int last_offset) {
    draw_title_cells(column, kTitleRow, first_cell, last_offset, kTitleBody, kTitleShadow);
}

void title_art_reset() {
    g_cells.fill(std::nullopt);
}
