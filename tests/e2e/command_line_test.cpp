// The long options from a shell, with no terminal: usage and version on stdout, unknown
// options refused with status 2, and the agenda of a home's files in UTF-8.
#include <gtest/gtest.h>
#include <sys/stat.h>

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
                               "--export-ics", "--export-vdir", "--import-ics", "--sync-vdir"})
        EXPECT_NE(help.output.find(option), std::string::npos) << option;
    const ShellRun book_help = run(bin_path("zkmadd") + " --help");
    for (const char* option :
         {"/D<address file>", "--export-vcf", "--export-vdir", "--import-vcf", "--sync-vdir"})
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

    // Holidays are named, and a holiday without entries is listed too.
    const ShellRun holidays =
        run("ZK_HOME=" + home + " " + bin_path("zkmanag") + " --agenda 2026-05-02 5");
    EXPECT_EQ(holidays.output,
              "2026-05-03 Sun 憲法記念日\n2026-05-04 Mon みどりの日\n    gym\n"
              "2026-05-05 Tue こどもの日\n2026-05-06 Wed 振替休日\n");

    for (const char* bad : {"2026-02-30", "26-12-01", "2026-12-01 0", "2026-12-01 7 extra"}) {
        const ShellRun refused =
            run("ZK_HOME=" + home + " " + bin_path("zkmanag") + " --agenda " + bad);
        EXPECT_EQ(refused.status, 2) << bad;
    }
}

// The sheets from the shell through the loader: a PDF on standard output that poppler reads
// as one A4 page, the .PRN text in Shift-JIS, and arguments the option does not take.
TEST(CommandLine, TheSheetIsWrittenAsPdfAndAsPrnText) {
    const std::string home = temp_home();
    write_file(home + "/ZKM_SCHE.DAT", schedule_line("2026/12/23 dentist"));
    const std::string zkmanag = "ZK_HOME=" + home + " " + bin_path("zkmanag");
    // The redirections of run() would go to the reader at the end of a pipe.
    const std::string pdf = zkmanag + " --sheet weekly 2026-12-23 --pdf - </dev/null | ";
    const ShellRun info = shell_run(pdf + "pdfinfo - 2>&1");
    EXPECT_EQ(info.status, 0) << info.output;
    EXPECT_NE(info.output.find("Pages:           1\n"), std::string::npos) << info.output;
    EXPECT_NE(info.output.find("(A4)"), std::string::npos) << info.output;

    const ShellRun text = shell_run(pdf + "pdftotext - - 2>&1");
    for (const char* wanted : {"週間予定表", "12 /21 -", "12 /27", "23 WED", "dentist"})
        EXPECT_NE(text.output.find(wanted), std::string::npos) << wanted << " in " << text.output;

    const std::string prn = home + "/week.prn";
    EXPECT_EQ(run(zkmanag + " --sheet weekly 2026-12-23 --prn " + prn).status, 0);
    const std::string bytes = read_file(prn);
    // The title in Shift-JIS (週 is 8F 54) and the week from Monday 21 December.
    EXPECT_EQ(bytes.find("\x8f\x54"), 14u) << bytes.substr(0, 60);
    EXPECT_NE(bytes.find("12 /21 - 12 /27"), std::string::npos);

    for (const char* bad : {"", "daily --pdf -", "monthly 2026-13-01 --pdf -", "monthly",
                            "monthly --pdf", "weekly --png x"}) {
        const ShellRun refused = run(zkmanag + " --sheet " + bad);
        EXPECT_EQ(refused.status, 2) << bad << ": " << refused.output;
        EXPECT_EQ(refused.output.rfind("zkmanag: --sheet", 0), 0u) << refused.output;
    }
}

// A copy of the manager without the modules beside it (a partial install) says what is
// missing, fails, and writes nothing.
TEST(CommandLine, WithoutItsModulesTheExchangeAndThePdfFailWithAMessage) {
    const std::string home = temp_home();
    write_file(home + "/ZKM_SCHE.DAT", schedule_line("2026/12/23 dentist"));
    write_file(home + "/in.ics", "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nEND:VCALENDAR\r\n");
    ASSERT_EQ(mkdir((home + "/bin").c_str(), 0700), 0);
    ASSERT_EQ(run("cp " + bin_path("zkmanag-main") + " " + home + "/bin/").status, 0);
    const std::string before = read_file(home + "/ZKM_SCHE.DAT");
    const std::string manager = "ZK_HOME=" + home + " " + home + "/bin/zkmanag-main ";
    struct Case {
        const char *options, *missing;
    };
    for (const Case& c :
         {Case{"--export-ics -", "zk-calendar.so"}, Case{"--import-ics in.ics", "zk-calendar.so"},
          Case{"--sync-vdir vdir", "zk-calendar.so"},
          Case{"--sheet monthly --pdf out.pdf", "zk-page-pdf.so"}}) {
        const ShellRun r = run("cd " + home + " && " + manager + c.options);
        EXPECT_EQ(r.status, 1) << c.options << ": " << r.output;
        EXPECT_NE(r.output.find(std::string("cannot load ") + c.missing), std::string::npos)
            << c.options << ": " << r.output;
    }
    EXPECT_EQ(read_file(home + "/ZKM_SCHE.DAT"), before);
    EXPECT_NE(run("test -e " + home + "/out.pdf").status, 0);
}

}  // namespace

namespace {

// The event file edited in UTF-8 by a scripted editor: unchanged lines keep their bytes, a new
// line comes back in Shift-JIS with CR LF; a character Shift-JIS lacks leaves the file alone.
TEST(CommandLine, TheEventFileIsEditedInUtf8AndWrittenBackInShiftJis) {
    const std::string home = temp_home();
    // "12/24 イブ" in Shift-JIS, a tab and a comment that must come back as they were.
    const std::string eve = "12/24 \x83\x43\x83\x75\t;note\r\n";
    write_file(home + "/ZKM_EVET.DAT", eve + "01/01 new year\r\n");
    const std::string editor = home + "/editor";
    write_file(editor, "#!/bin/sh\nprintf '%s\\n' \"$EDIT_LINE\" >> \"$1\"\n");
    chmod(editor.c_str(), 0755);
    const std::string run_edit =
        "ZK_HOME=" + home + " VISUAL=" + editor + " " + bin_path("zkmanag-main") + " --edit-events";

    ShellRun r = run("EDIT_LINE='02/14 チョコ' " + run_edit);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(read_file(home + "/ZKM_EVET.DAT"),
              eve + "01/01 new year\r\n02/14 \x83\x60\x83\x87\x83\x52\r\n");

    const std::string before = read_file(home + "/ZKM_EVET.DAT");
    r = run("TMPDIR=" + home + " EDIT_LINE='03/03 😀' " + run_edit);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("line 4"), std::string::npos) << r.output;
    EXPECT_EQ(read_file(home + "/ZKM_EVET.DAT"), before);
    EXPECT_NE(r.output.find("kept in " + home + "/zk-events-"), std::string::npos) << r.output;
}

}  // namespace
