// The long options from a shell, with no terminal: usage and version on stdout, unknown
// options refused with status 2, and the agenda of a home's files in UTF-8.
#include <gtest/gtest.h>

#include <string>

#include "programs.h"
#include "support/shell_run.h"
#include "term_session.h"

namespace {

// Standard error joins the output; standard input is no terminal.
ShellRun run(const std::string& command) {
    return shell_run(command + " </dev/null 2>&1");
}

TEST(CommandLine, HelpAndVersionNeedNoTerminalAndUnknownOptionsAreRefused) {
    struct Case {
        std::string program, option, starts;
        int status;
    };
    for (const Case& c :
         {Case{"zkmanag", "--help", "Usage: zkmanag", 0},
          Case{"zkmanag-main", "--help", "Usage: zkmanag", 0},
          Case{"zkmadd", "--help", "Usage: zkmadd", 0},
          Case{"zkmanag", "--version", "zkmanag (ZK organiser", 0},
          Case{"zkmadd", "--version", "zkmadd (ZK organiser", 0},
          Case{"zkmanag", "--frobnicate", "zkmanag: unknown option --frobnicate", 2},
          Case{"zkmadd", "/T --frobnicate", "zkmadd: unknown option --frobnicate", 2}}) {
        SCOPED_TRACE(c.program + " " + c.option);
        const ShellRun r = run(bin_path(c.program.c_str()) + " " + c.option);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.output.rfind(c.starts, 0), 0u) << r.output;
    }
    // The usage lists the DOS options and the exchange with other programs too.
    const ShellRun help = run(bin_path("zkmanag") + " --help");
    for (const char* option : {"/T", "/W", "/O", "/P", "/S<text>", "/M<file>", "/G", "--agenda",
                               "--export-ics", "--export-vdir", "--import-ics"})
        EXPECT_NE(help.output.find(option), std::string::npos) << option;
    const ShellRun book_help = run(bin_path("zkmadd") + " --help");
    for (const char* option : {"/D<address file>", "--export-vcf", "--export-vdir", "--import-vcf"})
        EXPECT_NE(book_help.output.find(option), std::string::npos) << option;
}

TEST(CommandLine, TheAgendaListsEachDayWithEntriesInTodaysOrder) {
    const std::string home = temp_home();
    write_file(home + "/ZKM_SCHE.DAT", schedule_line("2026/12/22 dentist") +
                                           schedule_line("2026/12/21 meeting; room 5") +
                                           "2026/12/21 \x8e\x95\x88\xe3\x8e\xd2\r\n");
    write_file(home + "/ZKM_PEVT.DAT", schedule_line("MON gym") + schedule_line("M/25 rent"));
    write_file(home + "/ZKM_EVET.DAT", "12/24 Xmas eve ;a comment\r\n");
    const std::string before = read_file(home + "/ZKM_SCHE.DAT");
    const ShellRun r =
        run("ZK_HOME=" + home + " " + bin_path("zkmanag") + " --agenda 2026-12-21 7");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output,
              "2026-12-21 Mon\n    meeting; room 5\n    歯医者\n    gym\n"
              "2026-12-22 Tue\n    dentist\n"
              "2026-12-24 Thu\n    Xmas eve\n"
              "2026-12-25 Fri\n    rent\n");
    EXPECT_EQ(read_file(home + "/ZKM_SCHE.DAT"), before);

    for (const char* bad : {"2026-02-30", "26-12-01", "2026-12-01 0", "2026-12-01 7 extra"}) {
        const ShellRun refused =
            run("ZK_HOME=" + home + " " + bin_path("zkmanag") + " --agenda " + bad);
        EXPECT_EQ(refused.status, 2) << bad;
    }
}

}  // namespace
