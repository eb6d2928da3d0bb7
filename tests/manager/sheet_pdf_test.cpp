// The sheets as PDF, read back with poppler's tools: one A4 page holding the title, the date
// range, every day with its weekday and every entry in reading order; C sends the PDF past the
// dot-matrix printer's check, F writes it beside the .PRN file, the format switch, and
// zkmanag --sheet writing the bytes F writes.
#include "sheet_pdf.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "command_line.h"
#include "config.h"
#include "manager_screen.h"
#include "print.h"
#include "sheet.h"
#include "support/files.h"
#include "support/headless_host.h"
#include "support/scratch.h"
#include "support/shell_run.h"

namespace manager_test {
namespace {

// Each text found after the one before it; the first missing one named.
void expect_in_order(const std::string& text, const std::vector<std::string>& wanted) {
    std::size_t at = 0;
    for (const std::string& w : wanted) {
        const std::size_t found = text.find(w, at);
        ASSERT_NE(found, std::string::npos) << "\"" << w << "\" after offset " << at << " in\n"
                                            << text;
        at = found + w.size();
    }
}

void expect_one_a4_page(const std::string& pdf_path) {
    const ShellRun info = shell_run("pdfinfo '" + pdf_path + "'");
    ASSERT_EQ(info.status, 0) << info.output;
    EXPECT_NE(info.output.find("Pages:           1\n"), std::string::npos) << info.output;
    EXPECT_NE(info.output.find("Page size:       595.276 x 841.89 pts (A4)"), std::string::npos)
        << info.output;
}

std::string pdf_text(const std::string& pdf_path) {
    const ShellRun text = shell_run("pdftotext -layout '" + pdf_path + "' -");
    EXPECT_EQ(text.status, 0);
    return text.output;
}

class SheetPdfTest : public ManagerScreenTest {
  protected:
    void SetUp() override {
        ManagerScreenTest::SetUp();
        write_file("ZKM_SCHE.DAT",
                   schedule_line("1994/02/01", "entry 1") + schedule_line("1994/02/01", "entry 2") +
                       schedule_line("1994/02/11", pc98::utf8_to_sjis("建国記念日の準備")) +
                       schedule_line("1994/02/17", pc98::utf8_to_sjis("会議室の予約")) +
                       schedule_line("1994/02/28", "last day"));
        write_file("ZKM_PEVT.DAT", schedule_line("SUN", "church"));
        load_schedule_files();
    }

    static std::string label(int year, int month, int day) {
        char text[16];
        std::snprintf(text, sizeof text, "%d %s", day, weekday_name(weekday_of(year, month, day)));
        return text;
    }

    TempDir out_;
};

TEST_F(SheetPdfTest, FWritesTheMonthAsPdfBesideThePrnFile) {
    EnvOverride format("ZK_PRINT_FORMAT", "pdf");
    EnvOverride hist("ZK_HIST", out_.path().c_str());
    feed({kSpace});
    ASSERT_EQ(write_sheet_file(kSheetMonthly, Date{1994, 2, 5, 6}), 1);
    EXPECT_FALSE(read_file(out_ / "MONTHLY.PRN").empty()) << "the text file is written too";
    const std::string pdf = out_ / "MONTHLY.PDF";
    expect_one_a4_page(pdf);

    // Page lines in order: each row's left day, its first entry, the right day and its first
    // entry, then the further entries of the row.
    std::vector<std::string> wanted = {"月間予定表", "1994 / 2"};
    const auto first_entry = [](int day) -> std::vector<std::string> {
        if (day == 1) return {"entry 1"};
        if (day == 11) return {"建国記念日の準備"};
        if (day == 17) return {"会議室の予約"};
        if (day == 28) return {"last day"};
        if (weekday_of(1994, 2, day) == 0) return {"church"};
        return {};
    };
    for (int row = 1; row <= 16; ++row) {
        wanted.push_back(label(1994, 2, row));
        for (const std::string& e : first_entry(row)) wanted.push_back(e);
        if (row + 16 <= 28) wanted.push_back(label(1994, 2, row + 16));
        for (const std::string& e : first_entry(row + 16)) wanted.push_back(e);
        if (row == 1) wanted.push_back("entry 2");
    }
    expect_in_order(pdf_text(pdf), wanted);
}

TEST_F(SheetPdfTest, CSendsTheWeekAsPdfWithoutThePrinterCheck) {
    config().print_pdf = true;
    const std::string pdf = out_ / "week.pdf";
    // "exec" is no program, so the dot-matrix check would find the printer not ready.
    const std::string command = "|exec cat > '" + pdf + "'";
    EnvOverride target("ZK_PRINTER", command.c_str());
    feed({kSpace});
    ASSERT_EQ(print_sheet(kSheetWeekly, Date{1994, 2, 7, 1}), 1);
    EXPECT_EQ(read_file(pdf).rfind("%PDF-", 0), 0u);
    expect_one_a4_page(pdf);
    std::vector<std::string> wanted = {"週間予定表", "2 / 7 -", "2 /13"};
    for (int day = 7; day <= 13; ++day) {
        wanted.push_back(label(1994, 2, day));
        if (day == 11) wanted.push_back("建国記念日の準備");
        if (day == 13) wanted.push_back("church");
    }
    expect_in_order(pdf_text(pdf), wanted);
}

TEST_F(SheetPdfTest, TheEnvironmentChoosesTheFormatBeforeZkmenuDat) {
    struct Case {
        const char* variable;  // nullptr: unset
        bool menu_pdf, pdf;
    };
    for (const Case& c :
         {Case{nullptr, false, false}, Case{nullptr, true, true}, Case{"pdf", false, true},
          Case{"PDF", false, true}, Case{"prn", true, false}, Case{"", true, true}}) {
        config().print_pdf = c.menu_pdf;
        if (c.variable)
            setenv("ZK_PRINT_FORMAT", c.variable, 1);
        else
            unsetenv("ZK_PRINT_FORMAT");
        EXPECT_EQ(sheets_as_pdf(), c.pdf)
            << (c.variable ? c.variable : "unset") << " with PRINT_FORMAT:PDF " << c.menu_pdf;
    }
    unsetenv("ZK_PRINT_FORMAT");
}

// Without the switch C sends the printer's byte stream, as before.
TEST_F(SheetPdfTest, WithoutTheSwitchCSendsTheByteStream) {
    const std::string printer = out_ / "lp0";
    EnvOverride target("ZK_PRINTER", printer.c_str());
    feed({});
    ASSERT_EQ(print_sheet(kSheetWeekly, Date{1994, 2, 7, 1}), 1);
    EXPECT_EQ(read_file(printer).rfind("\033c1", 0), 0u) << "the printer's set-up first";
}

TEST_F(SheetPdfTest, SheetOptionWritesTheBytesOfF) {
    // --sheet reads ZKMENU.DAT itself, as the full-screen program does.
    write_file("ZKMENU.DAT", "NUMO_ID:+\r\n");
    config().numo_id = true;
    struct Case {
        int kind;
        Date date;
        const char* kind_name;
        const char* day;  // given on the command line: any day of the week
        const char* file;
    };
    for (const Case& c :
         {Case{kSheetMonthly, {1994, 2, 5, 6}, "monthly", "1994-02-05", "MONTHLY.PRN"},
          Case{kSheetWeekly, {1994, 2, 7, 1}, "weekly", "1994-02-12", "WEEKLY.PRN"}}) {
        SCOPED_TRACE(c.kind_name);
        load_schedule_files();  // the option before released them
        feed({kSpace});
        ASSERT_EQ(write_sheet_file(c.kind, c.date), 1);
        const std::string prn = out_ / "sheet.prn";
        const char* argv[] = {"zkmanag", "--sheet", c.kind_name, c.day, "--prn", prn.c_str()};
        const CommandLineRun run = run_manager_options(6, argv);
        EXPECT_TRUE(run.handled);
        EXPECT_EQ(run.status, 0);
        const std::string f = read_file(home_ + "/" + c.file);
        EXPECT_NE(f.find("church"), std::string::npos);
        EXPECT_TRUE(read_file(prn) == f) << "--prn and F differ";
    }
}

}  // namespace
}  // namespace manager_test
