// The sheets as pages for the PDF: the ruled characters become whole lines that meet at every
// joint, the texts keep the cells of the .PRN file with room up to the next line, and the day
// labels take the colours of the Monthly and Weekly views.
#include "sheet_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "config.h"
#include "manager_screen.h"
#include "sjis.h"
#include "support/headless_host.h"

namespace manager_test {
namespace {

using host::PageRule;

class SheetPageTest : public ManagerScreenTest {
  protected:
    void load(const std::string& schedule) {
        write_file("ZKM_SCHE.DAT", schedule);
        write_file("ZKM_PEVT.DAT", "");
        load_schedule_files();
    }

    static const host::PageText* text_at(const host::Page& page, int line, int column) {
        for (const host::PageText& t : page.texts)
            if (t.line == line && t.column == column) return &t;
        return nullptr;
    }
};

std::vector<PageRule> sorted(std::vector<PageRule> rules) {
    std::sort(rules.begin(), rules.end(), [](const PageRule& a, const PageRule& b) {
        return std::tie(a.x0, a.y0, a.x1, a.y1) < std::tie(b.x0, b.y0, b.x1, b.y1);
    });
    return rules;
}

// Title on line 0, the table's top border on line 1: each border and separator is one line
// across, each column rule one line down from the top border to the bottom border.
std::vector<PageRule> table_rules(std::vector<double> across, std::vector<double> down) {
    std::vector<PageRule> rules;
    for (const double y : across) rules.push_back({0.5, y, 70.5, y});
    for (const double x : down) rules.push_back({x, across.front(), x, across.back()});
    return sorted(rules);
}

TEST_F(SheetPageTest, RuledLinesAreWholeAndMeet) {
    load("");
    const host::Page month = sheet_page(build_sheet(kSheetMonthly, Date{1994, 2, 5, 6}));
    EXPECT_EQ(month.columns, 71);
    EXPECT_EQ(month.lines, 66);
    std::vector<double> across;
    for (int row = 0; row <= 16; ++row) across.push_back(1.5 + 4 * row);
    EXPECT_EQ(sorted(month.rules), table_rules(across, {0.5, 9.5, 35.5, 44.5, 70.5}));

    const host::Page week = sheet_page(build_sheet(kSheetWeekly, Date{1994, 2, 7, 1}));
    EXPECT_EQ(week.columns, 71);
    EXPECT_EQ(week.lines, 51);
    across.clear();
    for (int day = 0; day <= 7; ++day) across.push_back(1.5 + 7 * day);
    EXPECT_EQ(sorted(week.rules), table_rules(across, {0.5, 9.5, 70.5}));
}

TEST_F(SheetPageTest, TextsKeepTheirCellsAndTheRoomToTheNextLine) {
    config().numo_id = true;
    load(schedule_line("1994/02/01", "entry  one") +
         schedule_line("1994/02/17", pc98::utf8_to_sjis("会議室の予約")));
    const host::Page page = sheet_page(build_sheet(kSheetMonthly, Date{1994, 2, 5, 6}));
    struct Case {
        int line, column, columns;
        std::string text;
    };
    for (const Case& c : {
             // Without a ruled line the room ends with the line.
             Case{0, 19, 33, "月間予定表"},
             Case{0, 43, 9, "1994 / 2"},
             Case{2, 3, 6, "1 TUE"},
             // Two blanks part the texts; the room ends at the vertical line.
             Case{2, 12, 23, "entry"},
             Case{2, 19, 16, "one"},
             Case{2, 37, 7, "17 THU"},
             Case{2, 47, 23, "会議室の予約"},
             Case{62, 2, 7, "16 WED"},
             Case{67, 43, 15, "･ﾟ'★,ぬも･ﾟ'☆"},
         }) {
        SCOPED_TRACE(c.text);
        const host::PageText* t = text_at(page, c.line, c.column);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->text, pc98::utf8_to_sjis(c.text));
        EXPECT_EQ(t->columns, c.columns);
        EXPECT_EQ(t->bold, c.line == 0);
    }
    EXPECT_EQ(page.lines, 68) << "the signature after an empty line";
    EXPECT_EQ(page.title, pc98::utf8_to_sjis("月間予定表 1994 / 2"));
    for (const host::PageText& t : page.texts)
        EXPECT_EQ(t.text.find('\x86'), std::string::npos) << "no ruled character left as text";
}

// A holiday's name goes under its day number when it fits the label's cell whole.
TEST_F(SheetPageTest, HolidayNamesStandUnderTheDayNumbersWhereTheyFit) {
    load("");
    const Sheet sheet = build_sheet(kSheetMonthly, Date{2026, 1, 1, 4});
    const host::Page page = sheet_page(sheet);
    auto name_under = [&](int day) -> std::string {
        const SheetDay& d = *std::find_if(sheet.days.begin(), sheet.days.end(),
                                          [&](const SheetDay& x) { return x.date.day == day; });
        const host::PageText* t = text_at(page, d.line + 2, d.column);
        return t ? t->text : "";
    };
    EXPECT_EQ(name_under(1), sj("元日"));
    EXPECT_EQ(name_under(12), sj("成人の日"));
    EXPECT_EQ(name_under(2), "");
}

TEST_F(SheetPageTest, DayLabelsTakeTheColoursOfTheViews) {
    config().sunday_color = 2;
    config().saturday_color = 5;
    config().holiday_color = 6;
    config().holiday2_color = 3;
    config().perholi_color = 4;
    config().holidays[0][0] = 20;  // a personal holiday on 20 January
    date_state().today = Date{1995, 1, 1, 0};
    load("");
    constexpr uint32_t kBlack = 0x000000, kRed = 0xD00000, kCyan = 0x007890, kYellow = 0x907000,
                       kMagenta = 0xB000B0, kGreen = 0x008000;
    // January 1995: the 15th, Adults' Day, is a Sunday, so the Monday after it is a
    // substitute holiday, in the month and in the week.
    struct Case {
        int kind;
        Date date;
        int day;
        uint32_t ink;
    };
    for (const Case& c : {
             Case{kSheetMonthly, {1995, 1, 1, 0}, 1, kYellow},   // New Year's Day on a Sunday
             Case{kSheetMonthly, {1995, 1, 1, 0}, 2, kMagenta},  // its substitute
             Case{kSheetMonthly, {1995, 1, 1, 0}, 3, kBlack},
             Case{kSheetMonthly, {1995, 1, 1, 0}, 7, kCyan},  // Saturday
             Case{kSheetMonthly, {1995, 1, 1, 0}, 8, kRed},   // Sunday
             Case{kSheetMonthly, {1995, 1, 1, 0}, 15, kYellow},
             Case{kSheetMonthly, {1995, 1, 1, 0}, 16, kMagenta},
             Case{kSheetMonthly, {1995, 1, 1, 0}, 20, kGreen},
             Case{kSheetMonthly, {1995, 1, 1, 0}, 31, kBlack},
             Case{kSheetWeekly, {1995, 1, 16, 1}, 16, kMagenta},
             Case{kSheetWeekly, {1995, 1, 16, 1}, 20, kGreen},
             Case{kSheetWeekly, {1995, 1, 16, 1}, 21, kCyan},
             Case{kSheetWeekly, {1995, 1, 9, 1}, 15, kYellow},
         }) {
        const Sheet sheet = build_sheet(c.kind, c.date);
        const host::Page page = sheet_page(sheet);
        const auto day = std::find_if(sheet.days.begin(), sheet.days.end(),
                                      [&](const SheetDay& d) { return d.date.day == c.day; });
        ASSERT_NE(day, sheet.days.end());
        const int column = day->column + (c.day < 10 ? 2 : 1);
        const host::PageText* label = text_at(page, day->line + 1, column);
        ASSERT_NE(label, nullptr) << c.day;
        EXPECT_EQ(label->rgb, c.ink) << "day " << c.day << " kind " << c.kind;
    }
    EXPECT_EQ(date_state().today.year, 1995) << "the pass leaves the shared dates as they were";
}

}  // namespace
}  // namespace manager_test
