// The sheet files MONTHLY.PRN and WEEKLY.PRN, byte for byte: the ruled table, the day cells in
// their order and cut on character boundaries, the titles, short and long months, a week over
// the new year and the signature line.
#include "sheet.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "manager_screen.h"
#include "monthly.h"
#include "print.h"
#include "support/files.h"
#include "support/scratch.h"
#include "txt.h"
#include "weekly.h"

namespace manager_test {
namespace {

// The heavy box-drawing characters stand for the PC-98 ruled lines (lead byte 86h) of the
// same shape; everything else is converted as CP932.
std::string to_sheet_bytes(const std::string& utf8) {
    static const std::map<std::string, std::string> kRuled = {
        {"━", "\x86\x44"}, {"┃", "\x86\x46"}, {"┏", "\x86\x52"}, {"┓", "\x86\x56"},
        {"┗", "\x86\x5A"}, {"┛", "\x86\x5E"}, {"┣", "\x86\x66"}, {"┫", "\x86\x6E"},
        {"┳", "\x86\x76"}, {"┻", "\x86\x7E"}, {"╋", "\x86\x8F"}};
    std::string out, plain;
    for (size_t i = 0; i < utf8.size();) {
        const auto it = i + 3 <= utf8.size() ? kRuled.find(utf8.substr(i, 3)) : kRuled.end();
        if (it == kRuled.end()) {
            plain += utf8[i++];
            continue;
        }
        out += pc98::utf8_to_sjis(plain) + it->second;
        plain.clear();
        i += 3;
    }
    return out + pc98::utf8_to_sjis(plain);
}

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// A cell's text in Shift-JIS, blank-padded to its width in bytes.
std::string padded(const std::string& utf8, size_t width) {
    std::string sjis = pc98::utf8_to_sjis(utf8);
    sjis.resize(width, ' ');
    return sjis;
}

std::vector<std::string> file_lines(const std::string& path) {
    const std::string bytes = read_file(path);
    std::vector<std::string> lines;
    size_t from = 0;
    for (size_t end; (end = bytes.find("\r\n", from)) != std::string::npos; from = end + 2)
        lines.push_back(bytes.substr(from, end - from));
    EXPECT_EQ(from, bytes.size()) << "the file ends with CR LF and nothing after it";
    return lines;
}

class SheetTest : public ManagerScreenTest {
  protected:
    void load(const std::string& schedule, const std::string& events) {
        write_file("ZKM_SCHE.DAT", schedule);
        write_file("ZKM_PEVT.DAT", events);
        load_schedule_files();
    }

    // Writes the sheet file through its dialog box; the lines of the file written.
    std::vector<std::string> write_sheet(int kind, Date date, const char* name) {
        feed({kSpace});
        EXPECT_EQ(write_sheet_file(kind, date), 1);
        EXPECT_EQ(cells_text(seen_.at(0).text, 25, 13, 22), "  書き込み終了しました");
        return file_lines(home_ + "/" + name);
    }
};

// ---- Monthly. ----

const std::string kMonthTop = to_sheet_bytes("┏" + repeat("━", 8) + "┳" + repeat("━", 25) + "┳" +
                                             repeat("━", 8) + "┳" + repeat("━", 25) + "┓");
const std::string kMonthSeparator =
    to_sheet_bytes("┣" + repeat("━", 8) + "╋" + repeat("━", 25) + "╋" + repeat("━", 8) + "╋" +
                   repeat("━", 25) + "┫");
const std::string kMonthBottom = to_sheet_bytes("┗" + repeat("━", 8) + "┻" + repeat("━", 25) + "┻" +
                                                repeat("━", 8) + "┻" + repeat("━", 25) + "┛");

std::string month_line(const std::string& left_label, const std::string& left,
                       const std::string& right_label, const std::string& right) {
    const std::string bar = to_sheet_bytes("┃");
    return bar + padded(left_label, 8) + bar + " " + padded(left, 23) + " " + bar +
           padded(right_label, 8) + bar + " " + padded(right, 23) + " " + bar;
}

TEST_F(SheetTest, MonthlyFileOfAFebruary) {
    // February 1994 begins on a Tuesday and has 28 days: from row 13 on the right half is
    // empty. Day 1 has five entries (the image is sorted, so their names keep their order) and a
    // personal event, of which the first three entries fit; day 20 shows its entry, then the
    // monthly and the weekly event; day 17's text is cut before the kanji that would not fit whole.
    load(schedule_line("1994/02/01", "entry 1") + schedule_line("1994/02/01", "entry 2") +
             schedule_line("1994/02/01", "entry 3") + schedule_line("1994/02/01", "entry 4") +
             schedule_line("1994/02/01", "entry 5") +
             schedule_line("1994/02/17", pc98::utf8_to_sjis("会議室の予約を確認する件について")) +
             schedule_line("1994/02/20", "meeting") + schedule_line("1994/02/28", "last day") +
             schedule_line("1995/02/05", "next year"),
         schedule_line("M/01", "pay") + schedule_line("M/05", "rent") +
             schedule_line("M/20", "bills") + schedule_line("SUN", "church"));
    const std::vector<std::string> lines =
        write_sheet(kSheetMonthly, Date{1994, 2, 5, 6}, "MONTHLY.PRN");

    std::map<int, std::vector<std::string>> cells = {
        {1, {" entry 1", " entry 2", " entry 3"}},
        {5, {" rent"}},
        {17, {" 会議室の予約を確認す"}},
        {20, {" meeting", " bills", " church"}},
        {28, {" last day"}},
    };
    for (const int sunday : {6, 13, 27}) cells[sunday] = {" church"};
    const auto label = [](int day) {
        char text[16];
        std::snprintf(text, sizeof text, " %2d %s ", day, weekday_name(weekday_of(1994, 2, day)));
        return std::string(text);
    };
    const auto cell_line = [&](int day, size_t i) {
        const auto it = cells.find(day);
        return it != cells.end() && i < it->second.size() ? it->second[i] : "";
    };
    std::vector<std::string> expected = {
        pc98::utf8_to_sjis("                   月間予定表              1994 / 2 "), kMonthTop};
    for (int row = 1; row <= 16; ++row) {
        if (row > 1) expected.push_back(kMonthSeparator);
        const int right = row + 16;
        for (size_t i = 0; i < 3; ++i)
            expected.push_back(month_line(i == 0 ? label(row) : "", cell_line(row, i),
                                          i == 0 && right <= 28 ? label(right) : "",
                                          cell_line(right, i)));
    }
    expected.push_back(kMonthBottom);

    ASSERT_EQ(lines.size(), expected.size());
    for (size_t k = 0; k < lines.size(); ++k) EXPECT_EQ(lines[k], expected[k]) << "line " << k;
    // Two rows spelt out, so that the layout above is not only the test's own reading of it.
    EXPECT_EQ(
        lines[2],
        to_sheet_bytes("┃  1 TUE ┃  entry 1                ┃ 17 THU ┃  会議室の予約を確認す   ┃"));
    EXPECT_EQ(lines[2 + 12 * 4], to_sheet_bytes("┃ 13 SUN ┃  church                 ┃        ┃" +
                                                std::string(25, ' ') + "┃"));
}

TEST_F(SheetTest, MonthlyLastRowsOfA31DayMonth) {
    load(schedule_line("1994/03/15", "ides") + schedule_line("1994/03/31", "quarter end"), "");
    const std::vector<std::string> lines =
        write_sheet(kSheetMonthly, Date{1994, 3, 5, 6}, "MONTHLY.PRN");
    ASSERT_EQ(lines.size(), 66u);
    // Row n starts at line 2 + 4 (n - 1): three cell lines and a separator a row.
    EXPECT_EQ(lines[2 + 14 * 4], month_line(" 15 TUE ", " ides", " 31 THU ", " quarter end"));
    EXPECT_EQ(lines[2 + 15 * 4], month_line(" 16 WED ", "", "", ""));
    EXPECT_EQ(lines.back(), kMonthBottom) << "without NUMO_ID the sheet ends with its border";
}

// ---- Weekly. ----

std::string week_rule(const char* left, const char* joint, const char* right) {
    return to_sheet_bytes(left + repeat("━", 8) + joint + repeat("━", 60) + right);
}

std::string week_line(const std::string& label, const std::string& text) {
    const std::string bar = to_sheet_bytes("┃");
    return bar + padded(label, 8) + bar + " " + padded(text, 55) + "    " + bar;
}

TEST_F(SheetTest, WeeklyFileOverTheNewYearWithSignature) {
    // Monday 29 December 1997 to Sunday 4 January 1998: each day looks in its own year. The
    // 2nd has five entries and both kinds of personal event, of which six lines are printed.
    config().numo_id = true;
    load(schedule_line("1997/01/01", "wrong year") + schedule_line("1997/12/31", "old year") +
             schedule_line("1998/01/01", "new year") + schedule_line("1998/01/02", "e1") +
             schedule_line("1998/01/02", "e2") + schedule_line("1998/01/02", "e3") +
             schedule_line("1998/01/02", "e4") + schedule_line("1998/01/02", "e5") +
             schedule_line("1998/12/31", "wrong year"),
         schedule_line("M/02", "monthly") + schedule_line("FRI", "weekly") +
             schedule_line("M/29", std::string(60, 'x')));
    const std::vector<std::string> lines =
        write_sheet(kSheetWeekly, Date{1997, 12, 29, 1}, "WEEKLY.PRN");

    struct Day {
        const char* label;
        std::vector<std::string> entries;
    };
    const Day days[] = {
        {" 29 MON ", {" " + std::string(53, 'x')}},
        {" 30 TUE ", {}},
        {" 31 WED ", {" old year"}},
        {"  1 THU ", {" new year"}},
        {"  2 FRI ", {" e1", " e2", " e3", " e4", " e5", " monthly"}},
        {"  3 SAT ", {}},
        {"  4 SUN ", {}},
    };
    std::vector<std::string> expected = {
        pc98::utf8_to_sjis("              週間予定表                12 /29 -  1 / 4 "),
        week_rule("┏", "┳", "┓")};
    for (const Day& day : days) {
        if (&day != days) expected.push_back(week_rule("┣", "╋", "┫"));
        for (size_t i = 0; i < 6; ++i)
            expected.push_back(
                week_line(i == 0 ? day.label : "", i < day.entries.size() ? day.entries[i] : ""));
    }
    expected.push_back(week_rule("┗", "┻", "┛"));
    expected.push_back("");
    expected.push_back(std::string(43, ' ') + pc98::utf8_to_sjis("･ﾟ'★,ぬも･ﾟ'☆"));

    ASSERT_EQ(lines.size(), expected.size());
    for (size_t k = 0; k < lines.size(); ++k) EXPECT_EQ(lines[k], expected[k]) << "line " << k;
    EXPECT_EQ(lines.back().substr(43), "\xA5\xDF'\x81\x9A,\x82\xCA\x82\xE0\xA5\xDF'\x81\x99")
        << "the half-width katakana of the signature stay single bytes";
}

TEST_F(SheetTest, FileGoesToZkHistAndTellsWhenItCannot) {
    load(schedule_line("1994/03/15", "ides"), "");
    TempDir hist;
    {
        EnvOverride folder("ZK_HIST", (hist.path() + "/").c_str());
        feed({kSpace});
        EXPECT_EQ(write_sheet_file(kSheetWeekly, Date{1994, 3, 14, 1}), 1);
        EXPECT_EQ(file_lines(hist / "WEEKLY.PRN").size(), 51u);
        EXPECT_FALSE(std::filesystem::exists(home_ + "/WEEKLY.PRN"));
    }
    EnvOverride missing("ZK_HIST", (hist.path() + "/no/such/folder").c_str());
    feed({kSpace});
    EXPECT_EQ(write_sheet_file(kSheetMonthly, Date{1994, 3, 5, 6}), 0);
    const pc98::TextVram& box = seen_.at(0).text;
    EXPECT_EQ(cells_text(box, 25, 13, 36), "   ﾌｱｲﾙを、ｵｰﾌﾟﾝ出来ません          ");
    EXPECT_EQ(colour_at(box, 25, 13), kRed);
    EXPECT_EQ(cells_text(box, 32, 11, 10), "File  mode");
}

TEST_F(SheetTest, FKeyOfTheViewsWritesTheMonthAndTheWeekShown) {
    load(schedule_line("1994/03/15", "ides"), "");
    feed({kRollUp, kF, kSpace, kQ});
    EXPECT_EQ(run_monthly_mode(), kModeLeave);
    EXPECT_EQ(file_lines(home_ + "/MONTHLY.PRN").front(),
              pc98::utf8_to_sjis("                   月間予定表              1994 / 4 "));
    // Saturday 5 March 1994: the week from Monday 28 February; ROLL DOWN goes a week back.
    feed({kRollDown, kF, kSpace, kQ});
    EXPECT_EQ(run_weekly_mode(), kModeLeave);
    EXPECT_EQ(file_lines(home_ + "/WEEKLY.PRN").front(),
              pc98::utf8_to_sjis("              週間予定表                 2 /21 -  2 /27 "));
}

}  // namespace
}  // namespace manager_test
