#include "sheet.h"

#include <cstdio>
#include <initializer_list>
#include <string_view>

#include "config.h"
#include "sjis.h"
#include "store.h"

namespace {

// PC-98 ruled-line characters (Shift-JIS lead byte 86h, one column wide).
constexpr std::string_view kHorizontal = "\x86\x44";
constexpr std::string_view kVertical = "\x86\x46";

struct Ruling {
    std::string_view left, joint, right;
};

constexpr Ruling kTopBorder{"\x86\x52", "\x86\x76", "\x86\x56"};
constexpr Ruling kSeparator{"\x86\x66", "\x86\x8F", "\x86\x6E"};
constexpr Ruling kBottomBorder{"\x86\x5A", "\x86\x7E", "\x86\x5E"};

// The shape of a sheet: a day's cell, the columns between the vertical lines and how many of
// a cell's lines are printed.
struct Layout {
    int cell_lines;
    int printed_lines;
    int cut;       // bytes of an entry
    int width;     // bytes of a cell line
    int spans[4];  // columns between the vertical lines, 0 after the last
};

constexpr int kLabelWidth = 8;
constexpr Layout kMonthly{3, 3, 22, 23, {kLabelWidth, 25, kLabelWidth, 25}};
constexpr Layout kWeekly{7, 6, 54, 55, {kLabelWidth, 60}};

constexpr int kLongestMonth = 31;
constexpr int kMonthRows = 16;
constexpr int kWeekDays = 7;
constexpr int kSignatureIndent = 43;
// The columns of the labels: after the left border, and after the left half's two fields.
constexpr int kLeftLabel = 1;
constexpr int kRightLabel = 1 + kMonthly.spans[0] + 1 + kMonthly.spans[1] + 1;
constexpr std::string_view kCrLf = "\r\n";

using Cell = std::vector<std::string>;

std::string rule(const Ruling& r, const Layout& layout) {
    std::string line(r.left);
    bool first = true;
    for (const int span : layout.spans) {
        if (span == 0) break;
        if (!first) line += r.joint;
        first = false;
        for (int i = 0; i < span; ++i) line += kHorizontal;
    }
    line += r.right;
    return line;
}

// The fields between the vertical lines, with one at each end.
std::string body_line(std::initializer_list<std::string_view> fields) {
    std::string line(kVertical);
    for (const std::string_view field : fields) {
        line += field;
        line += kVertical;
    }
    return line;
}

// " 5 SAT " on the first line of a day, blanks on its other lines and for a missing day.
std::string label(const Date* day, int line) {
    if (day == nullptr || line != 0) return std::string(kLabelWidth, ' ');
    char text[kLabelWidth + 8];
    std::snprintf(text, sizeof text, " %2d %s ", day->day, weekday_name(day->weekday));
    return text;
}

Cell blank_cell(const Layout& layout) {
    return Cell(layout.cell_lines, std::string(layout.width, ' '));
}

// The day's personal schedules, then its personal events of every month and of every week,
// each in file order, until the cell is full.
Cell fill_cell(const Date& day, const Layout& layout) {
    char day_key[kKeySize], monthly_key[kKeySize], weekly_key[kKeySize];
    format_day_key(day_key, sizeof day_key, day.year, day.month, day.day);
    format_monthly_key(monthly_key, sizeof monthly_key, day.day);
    format_weekly_key(weekly_key, sizeof weekly_key, day.weekday);
    const struct {
        int image;
        const char* key;
    } sources[] = {
        {kImageSchedule, day_key},
        {kImagePersonalEvent, monthly_key},
        {kImagePersonalEvent, weekly_key},
    };
    Cell cell;
    const auto full = [&] { return static_cast<int>(cell.size()) >= layout.cell_lines; };
    for (const auto& source : sources) {
        for (int offset = 0; !full();) {
            char value[kValueSize];
            offset = image_find(source.image, offset, source.key, value, sizeof value);
            if (offset == 0) break;
            sjis_cut(value, layout.cut);
            std::string line = value;
            line.resize(layout.width, ' ');
            cell.push_back(line);
        }
    }
    cell.resize(layout.cell_lines, std::string(layout.width, ' '));
    return cell;
}

Date with_weekday(int year, int month, int day) {
    return Date{year, month, day, weekday_of(year, month, day)};
}

// The table line of a block's first cell line: after the top border and the blocks before,
// each with its separator.
int block_line(const Layout& layout, int block) {
    return 1 + block * (layout.printed_lines + 1);
}

// The table from the top border to the bottom border, a separator between its blocks.
template <typename Block>
std::vector<std::string> ruled_table(const Layout& layout, int blocks, Block block) {
    std::vector<std::string> table{rule(kTopBorder, layout)};
    for (int b = 0; b < blocks; ++b) {
        if (b > 0) table.push_back(rule(kSeparator, layout));
        for (int line = 0; line < layout.printed_lines; ++line) table.push_back(block(b, line));
    }
    table.push_back(rule(kBottomBorder, layout));
    return table;
}

void monthly_sheet(const Date& date, Sheet& sheet) {
    const int length = month_length(date.year, date.month);
    Date days[kLongestMonth];
    Cell cells[kLongestMonth];
    for (int d = 1; d <= length; ++d) {
        days[d - 1] = with_weekday(date.year, date.month, d);
        cells[d - 1] = fill_cell(days[d - 1], kMonthly);
    }
    const Cell blank = blank_cell(kMonthly);
    // Day n on the left, day n + 16 on the right, which a short month leaves blank.
    sheet.table = ruled_table(kMonthly, kMonthRows, [&](int row, int line) {
        const int left = row, right = row + kMonthRows;
        const bool has_right = right < length;
        return body_line({label(&days[left], line), " " + cells[left][line] + " ",
                          label(has_right ? &days[right] : nullptr, line),
                          " " + (has_right ? cells[right] : blank)[line] + " "});
    });
    for (int d = 0; d < length; ++d) {
        const int row = d % kMonthRows;
        sheet.days.push_back({block_line(kMonthly, row), d < kMonthRows ? kLeftLabel : kRightLabel,
                              kLabelWidth, days[d]});
    }
    char numbers[32];
    std::snprintf(numbers, sizeof numbers, "%d /%2d ", date.year, date.month);
    sheet.title = std::string(sj("                   月間予定表              ")) + numbers;
}

void weekly_sheet(const Date& monday, Sheet& sheet) {
    Date days[kWeekDays];
    Cell cells[kWeekDays];
    days[0] = with_weekday(monday.year, monday.month, monday.day);
    for (int k = 1; k < kWeekDays; ++k) days[k] = day_after(days[k - 1]);
    for (int k = 0; k < kWeekDays; ++k) cells[k] = fill_cell(days[k], kWeekly);
    sheet.table = ruled_table(kWeekly, kWeekDays, [&](int k, int line) {
        return body_line({label(&days[k], line), " " + cells[k][line] + "    "});
    });
    for (int k = 0; k < kWeekDays; ++k)
        sheet.days.push_back({block_line(kWeekly, k), kLeftLabel, kLabelWidth, days[k]});
    char numbers[32];
    const Date& sunday = days[kWeekDays - 1];
    std::snprintf(numbers, sizeof numbers, "%2d /%2d - %2d /%2d ", monday.month, monday.day,
                  sunday.month, sunday.day);
    sheet.title = std::string(sj("              週間予定表                ")) + numbers;
}

}  // namespace

Sheet build_sheet(int kind, const Date& date) {
    Sheet sheet;
    sheet.kind = kind;
    if (kind == kSheetWeekly) {
        weekly_sheet(date, sheet);
    } else {
        monthly_sheet(date, sheet);
    }
    if (config().numo_id)
        sheet.signature = std::string(kSignatureIndent, ' ') + sj("･ﾟ'★,ぬも･ﾟ'☆");
    return sheet;
}

std::string sheet_file_bytes(const Sheet& sheet) {
    std::string out = sheet.title;
    out += kCrLf;
    for (const std::string& line : sheet.table) {
        out += line;
        out += kCrLf;
    }
    if (!sheet.signature.empty()) {
        out += kCrLf;
        out += sheet.signature;
        out += kCrLf;
    }
    return out;
}
