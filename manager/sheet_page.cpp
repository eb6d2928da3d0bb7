#include "sheet_page.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "calendar.h"
#include "config.h"
#include "holidays.h"
#include "sjis.h"

namespace {

enum Arm : uint8_t { kUp = 1, kDown = 2, kLeft = 4, kRight = 8 };

// The PC-98 ruled-line characters of the sheets (86h and this second byte), by the arms that
// leave the middle of the cell.
struct RuledCharacter {
    uint8_t trail;
    uint8_t arms;
};

constexpr RuledCharacter kRuled[] = {
    {0x44, kLeft | kRight},
    {0x46, kUp | kDown},
    {0x52, kDown | kRight},
    {0x56, kDown | kLeft},
    {0x5A, kUp | kRight},
    {0x5E, kUp | kLeft},
    {0x66, kUp | kDown | kRight},
    {0x6E, kUp | kDown | kLeft},
    {0x76, kLeft | kRight | kDown},
    {0x7E, kLeft | kRight | kUp},
    {0x8F, kUp | kDown | kLeft | kRight},
};

uint8_t ruled_arms(std::string_view line, std::size_t i) {
    if (static_cast<uint8_t>(line[i]) != 0x86 || i + 1 >= line.size()) return 0;
    for (const RuledCharacter& r : kRuled)
        if (r.trail == static_cast<uint8_t>(line[i + 1])) return r.arms;
    return 0;
}

// PC-98 colour numbers (bit 0 blue, bit 1 red, bit 2 green) as ink on white paper: white is
// the screen's plain text and prints black, and the light colours are darkened to be read.
constexpr uint32_t kInk[8] = {0x000000, 0x0000C0, 0xD00000, 0xB000B0,
                              0x008000, 0x007890, 0x907000, 0x000000};

uint32_t ink(int colour) {
    return kInk[colour & 7];
}

// One line of the page: texts between the ruled characters, split where two blanks or more
// stand, and the arms of each ruled cell.
struct LineCells {
    std::vector<host::PageText> texts;
    std::vector<uint8_t> arms;  // by column
};

LineCells read_line(std::string_view line, int line_number) {
    LineCells cells;
    std::string run;
    int run_column = 0, column = 0, blanks = 0;
    std::vector<std::size_t> open;  // texts still waiting for their room
    const auto end_run = [&] {
        if (!run.empty()) {
            cells.texts.push_back({line_number, run_column, 0, run, 0, false});
            open.push_back(cells.texts.size() - 1);
        }
        run.clear();
    };
    // A text may take the cells up to the next ruled character or the end of the line.
    const auto close_room = [&] {
        for (const std::size_t t : open) cells.texts[t].columns = column - cells.texts[t].column;
        open.clear();
    };
    for (std::size_t i = 0; i < line.size();) {
        const uint8_t arms = ruled_arms(line, i);
        if (arms != 0) {
            end_run();
            close_room();
            cells.arms.resize(column + 1, 0);
            cells.arms[column++] = arms;
            i += 2;
            blanks = 0;
            continue;
        }
        const std::size_t width = sjis_is_lead(static_cast<uint8_t>(line[i])) ? 2 : 1;
        if (line[i] == ' ') {
            if (++blanks == 2) end_run();
        } else {
            if (run.empty())
                run_column = column;
            else if (blanks == 1)
                run += ' ';
            blanks = 0;
            run.append(line.substr(i, width));
        }
        column += static_cast<int>(width);
        i += width;
    }
    end_run();
    close_room();
    return cells;
}

// The ruled lines of the grid: each run of cells whose arms meet becomes one line, from the
// middle of its first cell to the middle of its last, or to the edge where an arm goes on.
void add_rules(const std::vector<std::vector<uint8_t>>& grid, std::vector<host::PageRule>& rules) {
    const auto arms = [&](int line, int column) -> uint8_t {
        if (line < 0 || line >= static_cast<int>(grid.size())) return 0;
        const auto& row = grid[line];
        return column >= 0 && column < static_cast<int>(row.size()) ? row[column] : 0;
    };
    int width = 0;
    for (const auto& row : grid) width = std::max(width, static_cast<int>(row.size()));
    const int lines = static_cast<int>(grid.size());
    // Along each line, then down each column: the same walk with the axes swapped.
    for (const bool down : {false, true}) {
        const uint8_t back = down ? kUp : kLeft, forth = down ? kDown : kRight;
        const int outer = down ? width : lines, inner = down ? lines : width;
        for (int o = 0; o < outer; ++o) {
            const auto at = [&](int n) { return down ? arms(n, o) : arms(o, n); };
            for (int n = 0; n < inner; ++n) {
                if (!(at(n) & forth) || (at(n) & back && at(n - 1) & forth)) continue;
                int last = n;
                while (at(last) & forth && at(last + 1) & back) ++last;
                const double from = n + ((at(n) & back) ? 0.0 : 0.5);
                const double to = last + ((at(last) & forth) ? 1.0 : 0.5);
                const double middle = o + 0.5;
                rules.push_back(down ? host::PageRule{middle, from, middle, to}
                                     : host::PageRule{from, middle, to, middle});
                n = last;
            }
        }
    }
}

// The colours the views give the days: the Monthly view's pass over the month, which carries
// a Sunday holiday over to the Monday, and the Weekly view's labels.
std::vector<int> day_colours(const Sheet& sheet) {
    std::vector<int> colours;
    if (sheet.kind == kSheetWeekly) {
        for (const SheetDay& d : sheet.days)
            colours.push_back(
                day_colour_label(d.date.year, d.date.month, d.date.day, d.date.weekday));
        return colours;
    }
    DateState& state = date_state();
    const DateState kept = state;
    state.substitute = false;
    for (const SheetDay& d : sheet.days) {
        state.calendar = d.date;
        colours.push_back(day_colour_main(d.date.day, d.date.weekday).colour);
    }
    state = kept;
    return colours;
}

}  // namespace

host::Page sheet_page(const Sheet& sheet) {
    std::vector<std::string_view> lines{sheet.title};
    for (const std::string& line : sheet.table) lines.push_back(line);
    if (!sheet.signature.empty()) {
        lines.push_back("");
        lines.push_back(sheet.signature);
    }
    host::Page page;
    page.lines = static_cast<int>(lines.size());
    std::vector<std::vector<uint8_t>> grid;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        LineCells cells = read_line(lines[n], static_cast<int>(n));
        for (const host::PageText& t : cells.texts)
            page.columns = std::max(page.columns, t.column + t.columns);
        page.columns = std::max(page.columns, static_cast<int>(cells.arms.size()));
        page.texts.insert(page.texts.end(), cells.texts.begin(), cells.texts.end());
        grid.push_back(std::move(cells.arms));
    }
    add_rules(grid, page.rules);
    // The document's title is the sheet's, without the blanks that centre it on paper.
    for (host::PageText& t : page.texts) {
        t.bold = t.line == 0;
        if (!t.bold) continue;
        if (!page.title.empty()) page.title += ' ';
        page.title += t.text;
    }
    const std::vector<int> colours = day_colours(sheet);
    std::vector<host::PageText> names;
    for (std::size_t d = 0; d < sheet.days.size(); ++d) {
        const SheetDay& day = sheet.days[d];
        // The table starts on the page's second line, below the title.
        const auto in_label = [&](const host::PageText& t, int line) {
            return t.line == line && t.column >= day.column && t.column < day.column + day.width;
        };
        for (host::PageText& t : page.texts)
            if (in_label(t, day.line + 1)) t.rgb = ink(colours[d]);
        // The holiday's name under the day number, where it fits whole in the label's cell.
        const char* name = holiday_name(day.date.year, day.date.month, day.date.day);
        const int columns = name ? static_cast<int>(std::strlen(name)) : 0;
        const int line = day.line + 2;
        const bool free = std::none_of(page.texts.begin(), page.texts.end(),
                                       [&](const host::PageText& t) { return in_label(t, line); });
        if (name && free && line < page.lines && columns <= day.width)
            names.push_back({line, day.column, columns, name, ink(colours[d]), false});
    }
    page.texts.insert(page.texts.end(), names.begin(), names.end());
    return page;
}
