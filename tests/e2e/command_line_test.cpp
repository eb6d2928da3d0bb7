// The long options from a shell, with no terminal: usage and version on stdout, unknown
// options refused with status 2, and the agenda of a home's files in UTF-8.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "programs.h"
#include "support/shell_run.h"
#include "term_session.h"

namespace {

// Standard error joins the output; standard input is no terminal.
ShellRun run(const std::string& command) {
    // The redirections bind to the last command of the string only. After "cd x && prog" that is
    // prog, but in a pipeline it would be the reader, so the tests that pipe call shell_run
    // themselves.
    return shell_run(command + " </dev/null 2>&1");
}

// Each row is run as one shell command and checked for its exit status and for how its output
// starts. Status 0 goes with text that was asked for, 2 with a command line that is refused.
TEST(CommandLine, HelpAndVersionNeedNoTerminalAndUnknownOptionsAreRefused) {
    struct Case {
        std::string program, option, starts;
        int status;
        // Shell assignments put straight in front of the program's path, so a value that is not
        // empty must end with a space.
        std::string env = "";
    };
    for (const Case& c :
         {Case{"zkmanag", "--help", "Usage: zkmanag", 0},
          Case{"zkmanag-main", "--help", "Usage: zkmanag", 0},
          Case{"zkmadd", "--help", "Usage: zkmadd", 0},
          Case{"zkmanag", "--version", "zkmanag (ZK organiser", 0},
          Case{"zkmadd", "--version", "zkmadd (ZK organiser", 0},
          Case{"zkmanag", "-h", "Usage: zkmanag", 0},
          Case{"zkmanag-main", "-V", "zkmanag (ZK organiser", 0},
          Case{"zkmadd", "/T -h", "Usage: zkmadd", 0},
          Case{"zkmadd", "-V", "zkmadd (ZK organiser", 0},
          // The loader leaves its window to the full-screen runs: there is none to open here.
          Case{"zkmanag", "-h", "Usage: zkmanag", 0, "ZK_DISPLAY=sdl DISPLAY= WAYLAND_DISPLAY= "},
          Case{"zkmanag", "--frobnicate", "zkmanag: unknown option --frobnicate", 2},
          Case{"zkmadd", "/T --frobnicate", "zkmadd: unknown option --frobnicate", 2}}) {
        SCOPED_TRACE(c.env + c.program + " " + c.option);
        const ShellRun r = run(c.env + bin_path(c.program.c_str()) + " " + c.option);
        EXPECT_EQ(r.status, c.status);
        // rfind with position 0 can match only at the very start. A warning printed ahead of the
        // usage or the message therefore fails the case.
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

    // Every option the help explains is in its usage lines, the lines before the first blank.
    const std::regex option(R"((^|[\s\[|(])(--?[a-zA-Z][-a-z]*))");
    // The pattern wants a line start, white space or one of [ | ( before the hyphen, so
    // "[--agenda" yields --agenda while the hyphen inside "full-screen" yields nothing. Group 2 is
    // the option without that leading character.
    for (const ShellRun& r : {help, book_help}) {
        const std::string usage = r.output.substr(0, r.output.find("\n\n"));
        int explained = 0;
        // The walk covers the whole output, usage lines included, and counts each match. The
        // default-constructed iterator named end marks the end of the matches.
        for (std::sregex_iterator m(r.output.begin(), r.output.end(), option), end; m != end;
             ++m, ++explained)
            EXPECT_NE(usage.find((*m)[2].str()), std::string::npos) << (*m)[2] << " in\n" << usage;
        // Without a minimum, a pattern that matched nothing would skip the loop body and the check
        // would pass on no evidence.
        EXPECT_GE(explained, 10);
    }
}

TEST(CommandLine, TheAgendaListsEachDayWithEntriesInTodaysOrder) {
    const std::string home = temp_home();
    // The lines are out of date order on purpose, and the last one is raw Shift-JIS that has to
    // come out as 歯医者. The "; room 5" after meeting must not be printed.
    write_file(home + "/ZKM_SCHE.DAT", schedule_line("2026/12/22 dentist") +
                                           schedule_line("2026/12/21 meeting; room 5") +
                                           "2026/12/21 \x8e\x95\x88\xe3\x8e\xd2\r\n");
    // Neither line has a full date: MON falls on Monday the 21st and M/25 on the 25th of the
    // month, so both land inside the seven days asked for below.
    write_file(home + "/ZKM_PEVT.DAT", schedule_line("MON gym") + schedule_line("M/25 rent"));
    write_file(home + "/ZKM_EVET.DAT", "12/24 Xmas eve ;a comment\r\n");
    // Taken before the first run, so that the comparison after it shows the agenda left the
    // schedule file byte for byte as it was.
    const std::string before = read_file(home + "/ZKM_SCHE.DAT");
    // LC_ALL=C fixes the English weekday names whatever the caller's locale is. The Japanese text
    // is still expected in UTF-8, so the output encoding must not follow the locale.
    const ShellRun r =
        run("LC_ALL=C ZK_HOME=" + home + " " + bin_path("zkmanag") + " --agenda 2026-12-21 7");
    EXPECT_EQ(r.status, 0);
    // Seven days from the 21st reach the 27th, but the 23rd, 26th and 27th have no entries and get
    // no heading. Within the 21st the schedules come before the periodic gym.
    EXPECT_EQ(r.output,
              "2026-12-21 Mon\n    meeting\n    歯医者\n    gym\n"
              "2026-12-22 Tue\n    dentist\n"
              "2026-12-24 Thu\n    Xmas eve\n"
              "2026-12-25 Fri\n    rent\n");
    EXPECT_EQ(read_file(home + "/ZKM_SCHE.DAT"), before);

    // Holidays are named, and a holiday without entries is listed too.
    const ShellRun holidays =
        run("LC_ALL=C ZK_HOME=" + home + " " + bin_path("zkmanag") + " --agenda 2026-05-02 5");
    // The range is 2 to 6 May. Saturday the 2nd has neither holiday nor entry and is left out, and
    // Monday the 4th shows both a holiday name and the weekly gym.
    EXPECT_EQ(holidays.output,
              "2026-05-03 Sun 憲法記念日\n2026-05-04 Mon みどりの日\n    gym\n"
              "2026-05-05 Tue こどもの日\n2026-05-06 Wed 振替休日\n");

    // In turn: a day February does not have, a year of two digits, a count of zero days and one
    // argument too many. The unquoted text is split by the shell, so the last two rows pass
    // several arguments.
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
    // Holds the environment and the program but no redirection, so the same prefix serves both the
    // pipelines and run().
    const std::string zkmanag = "ZK_HOME=" + home + " " + bin_path("zkmanag");
    // The redirections of run() would go to the reader at the end of a pipe.
    const std::string pdf = zkmanag + " --sheet weekly 2026-12-23 --pdf - </dev/null | ";
    // A pipeline's status is that of its last command, so the 0 expected here is pdfinfo's and
    // tells that it could read the document. The manager's own status is not seen.
    const ShellRun info = shell_run(pdf + "pdfinfo - 2>&1");
    EXPECT_EQ(info.status, 0) << info.output;
    // The newline after the 1 matters: without it a count of 10 or more pages would match too.
    EXPECT_NE(info.output.find("Pages:           1\n"), std::string::npos) << info.output;
    EXPECT_NE(info.output.find("(A4)"), std::string::npos) << info.output;

    const ShellRun text = shell_run(pdf + "pdftotext - - 2>&1");
    // 23 December 2026 is a Wednesday, so its week runs from Monday the 21st to Sunday the 27th.
    // The entry, the weekday and both ends of the week must survive as text that can be extracted.
    for (const char* wanted : {"週間予定表", "12 /21 -", "12 /27", "23 WED", "dentist"})
        EXPECT_NE(text.output.find(wanted), std::string::npos) << wanted << " in " << text.output;

    const std::string prn = home + "/week.prn";
    EXPECT_EQ(run(zkmanag + " --sheet weekly 2026-12-23 --prn " + prn).status, 0);
    // The file is compared as raw bytes because it is not UTF-8. find gives the first occurrence,
    // so exactly 14 bytes must come before the title.
    const std::string bytes = read_file(prn);
    // The title in Shift-JIS (週 is 8F 54) and the week from Monday 21 December.
    EXPECT_EQ(bytes.find("\x8f\x54"), 14u) << bytes.substr(0, 60);
    EXPECT_NE(bytes.find("12 /21 - 12 /27"), std::string::npos);

    // The rows cover no sheet name, an unknown one, month 13, no output option, --pdf without its
    // file and an output option that does not exist.
    for (const char* bad : {"", "daily --pdf -", "monthly 2026-13-01 --pdf -", "monthly",
                            "monthly --pdf", "weekly --png x"}) {
        const ShellRun refused = run(zkmanag + " --sheet " + bad);
        EXPECT_EQ(refused.status, 2) << bad << ": " << refused.output;
        // The message must name --sheet itself, which tells a refusal of its arguments from the
        // general one for an unknown option.
        EXPECT_EQ(refused.output.rfind("zkmanag: --sheet", 0), 0u) << refused.output;
    }
}

// A copy of the manager without the modules beside it (a partial install) says what is
// missing, fails, and writes nothing.
TEST(CommandLine, WithoutItsModulesTheExchangeAndThePdfFailWithAMessage) {
    const std::string home = temp_home();
    write_file(home + "/ZKM_SCHE.DAT", schedule_line("2026/12/23 dentist"));
    // A well-formed calendar without events: the import has a readable file, so the failure cannot
    // be blamed on its input.
    write_file(home + "/in.ics", "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nEND:VCALENDAR\r\n");
    // ASSERT ends the test here. If the folder or the copy failed, each case below would fail for
    // a reason that has nothing to do with modules.
    ASSERT_EQ(mkdir((home + "/bin").c_str(), 0700), 0);
    // Only the program is copied, so its new folder holds none of the .so files named in the
    // cases.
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
        // The cd makes the relative names in.ics, vdir and out.pdf fall inside the temporary home.
        // The check for out.pdf after the loop relies on that.
        const ShellRun r = run("cd " + home + " && " + manager + c.options);
        // Status 1 is a command that was understood but could not be done, in contrast to the 2 of
        // a refused command line.
        EXPECT_EQ(r.status, 1) << c.options << ": " << r.output;
        EXPECT_NE(r.output.find(std::string("cannot load ") + c.missing), std::string::npos)
            << c.options << ": " << r.output;
    }
    EXPECT_EQ(read_file(home + "/ZKM_SCHE.DAT"), before);
    // test -e ends with 0 when the path exists, so a status other than 0 means no PDF, not even an
    // empty one, was left behind.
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
    // The script appends $EDIT_LINE to the file it is given as $1 and ends it with a bare LF. The
    // CR LF expected afterwards must therefore come from the manager.
    write_file(editor, "#!/bin/sh\nprintf '%s\\n' \"$EDIT_LINE\" >> \"$1\"\n");
    // The script is started as a program through VISUAL, which needs the execute bit.
    chmod(editor.c_str(), 0755);
    const std::string run_edit =
        "ZK_HOME=" + home + " VISUAL=" + editor + " " + bin_path("zkmanag-main") + " --edit-events";

    // The assignment stands before those in run_edit in the same command, so the manager inherits
    // EDIT_LINE and passes it on to the editor it starts.
    ShellRun r = run("EDIT_LINE='02/14 チョコ' " + run_edit);
    EXPECT_EQ(r.status, 0) << r.output;
    // The first two lines are compared as bytes, tab and comment included. Only the third is new,
    // with チョコ as three two-byte Shift-JIS characters.
    EXPECT_EQ(read_file(home + "/ZKM_EVET.DAT"),
              eve + "01/01 new year\r\n02/14 \x83\x60\x83\x87\x83\x52\r\n");

    const std::string before = read_file(home + "/ZKM_EVET.DAT");
    // TMPDIR points into the home so that the path of the kept copy can be foretold in the last
    // check. The edited text must not be lost when it cannot be converted.
    r = run("TMPDIR=" + home + " EDIT_LINE='03/03 😀' " + run_edit);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("line 4"), std::string::npos) << r.output;
    EXPECT_EQ(read_file(home + "/ZKM_EVET.DAT"), before);
    EXPECT_NE(r.output.find("kept in " + home + "/zk-events-"), std::string::npos) << r.output;
}

}  // namespace

namespace {

namespace fs = std::filesystem;

// One all-day event on 23 December 2026. Imported into the schedule file it must read "2026/12/23
// dentist".
const char kCalendar[] =
    "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\nBEGIN:VEVENT\r\nUID:piped-1\r\n"
    "DTSTAMP:20261201T000000Z\r\nDTSTART;VALUE=DATE:20261223\r\nSUMMARY:dentist\r\n"
    "END:VEVENT\r\nEND:VCALENDAR\r\n";
const char kCard[] =
    "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Taro Yamada\r\nN:Yamada;Taro;;;\r\nTEL:03-1234-5678\r\n"
    "END:VCARD\r\n";

// Pairs a program with the function that builds its environment for a given home, so that one
// table can hold cases for both programs.
struct Exchange {
    const char* program;
    std::vector<std::string> (*env)(const std::string& home);
};
// Passes the home alone to address_env and has the exact signature that the function pointer in
// Exchange holds.
std::vector<std::string> book_env(const std::string& home) {
    return address_env(home);
}
const Exchange kManager{"zkmanag", manager_env};
const Exchange kBook{"zkmadd", book_env};

// A pipe, as from curl or another program, and a text that is no calendar or card.
TEST(CommandLine, ImportsReadStandardInputForADash) {
    struct Case {
        Exchange exchange;
        // added is the text that must be found in data_file after the import; input is what goes
        // through the pipe.
        const char *option, *input, *data_file, *added;
        const char* refusal;
    };
    for (const Case& c : {Case{kManager, "--import-ics -", kCalendar, "ZKM_SCHE.DAT",
                               "2026/12/23 dentist", "cannot read a calendar from standard input"},
                          Case{kBook, "--import-vcf -", kCard, "ZKMADD.DAT", "Taro Yamada",
                               "cannot read a card from standard input"}}) {
        SCOPED_TRACE(c.option);
        const std::string home = temp_home();
        write_file(home + "/in", c.input);
        // The program is the last stage of both pipelines below, so the status seen is its own,
        // and the 2>&1 brings its messages into the captured output.
        const std::string command =
            program_command(c.exchange.env(home), c.exchange.program, c.option) + " 2>&1";
        const ShellRun piped = shell_run("cat " + home + "/in | " + command);
        EXPECT_EQ(piped.status, 0) << piped.output;
        EXPECT_NE(piped.output.find("1 added"), std::string::npos) << piped.output;
        EXPECT_NE(read_file(home + "/" + c.data_file).find(c.added), std::string::npos);

        // This runs against the home that already holds the import. The word "garbage" must be
        // refused with status 1 and a message that says standard input, as there is no file name
        // to give.
        const ShellRun garbage = shell_run("echo garbage | " + command);
        EXPECT_EQ(garbage.status, 1);
        EXPECT_NE(garbage.output.find(std::string(c.exchange.program) + ": " + c.refusal),
                  std::string::npos)
            << garbage.output;
    }
}

// /dev/full takes nothing: an option whose job is its output fails when it is lost.
TEST(CommandLine, OutputThatCannotBeWrittenEndsWithStatus1AndTheReason) {
    const std::string home = temp_home();
    write_file(home + "/ZKM_SCHE.DAT", schedule_line("2026/12/21 dentist"));
    write_file(home + "/ZKMADD.DAT",
               address_record({"yamada", "Yamada Taro", "", "03-1234", "", "", ""}) + kAddressEnd);
    struct Case {
        Exchange exchange;
        const char* options;
    };
    // The rows range from whole documents to the single line of -V. Output that short can sit in a
    // buffer until the end, where a failed flush is the only sign of the loss.
    for (const Case& c : {Case{kManager, "--agenda 2026-12-21"}, Case{kManager, "--export-ics -"},
                          Case{kManager, "--sheet monthly 2026-12-01 --prn -"},
                          Case{kManager, "--sheet weekly --pdf -"}, Case{kManager, "--help"},
                          Case{kManager, "-V"}, Case{kBook, "--export-vcf -"}, Case{kBook, "-h"}}) {
        SCOPED_TRACE(std::string(c.exchange.program) + " " + c.options);
        // The order of the redirections counts: 2>&1 first ties standard error to the captured
        // output, and only then does standard output go to /dev/full. The other way round the
        // message would be lost as well.
        const ShellRun r =
            shell_run(program_command(c.exchange.env(home), c.exchange.program, c.options) +
                      " </dev/null 2>&1 >/dev/full");
        EXPECT_EQ(r.status, 1);
        // The comparison is of the whole text, so the reason must be reported once and nothing may
        // follow it.
        EXPECT_EQ(r.output, std::string(c.exchange.program) +
                                ": cannot write to standard output: No space left on device\n");
    }
}

// Takes a snapshot of a folder as path and content pairs, so a file added, removed, renamed or
// rewritten changes the result.
std::vector<std::string> entries_of(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        names.push_back(entry.path().string() + " " + read_file(entry.path().string()));
    // Directory iteration has no defined order; without sorting, two snapshots of the same folder
    // could differ.
    std::sort(names.begin(), names.end());
    return names;
}

// The commands that only read: a mistyped ZK_HOME is named and stays missing, and a home that
// is there keeps every file as it was, even what a killed save left.
TEST(CommandLine, CommandsThatOnlyReadMakeNoHomeAndChangeNothingInIt) {
    // The files the commands write go to a folder of their own, since inside the home they would
    // upset the snapshots compared below.
    const std::string out = temp_home();
    struct Case {
        Exchange exchange;
        std::string options, output;  // output: what it writes outside the home
    };
    // The table is used twice: first with a home that is missing, then with a real one. The order
    // matters, as the second pass creates the very output paths that the first expects to be
    // absent.
    const Case cases[] = {
        {kManager, "--agenda", ""},
        {kManager, "--export-ics -", ""},
        {kManager, "--export-ics " + out + "/all.ics", out + "/all.ics"},
        {kManager, "--export-vdir " + out + "/calendar", out + "/calendar"},
        {kManager, "--sheet weekly --prn -", ""},
        {kManager, "--sheet monthly --pdf " + out + "/month.pdf", out + "/month.pdf"},
        {kBook, "--export-vcf -", ""},
        {kBook, "--export-vdir " + out + "/cards", out + "/cards"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.exchange.program) + " " + c.options);
        // Two levels are missing below the temporary folder, so the check on the parent path also
        // catches a program that made only the upper one.
        const std::string home = temp_home() + "/mistyped/zk";
        const ShellRun r =
            shell_run(shell_command(c.exchange.env(home), c.exchange.program, c.options));
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.output, std::string(c.exchange.program) + ": cannot read the home folder " +
                                home + ": No such file or directory\n");
        EXPECT_FALSE(fs::exists(fs::path(home).parent_path()));
        // The state folder belongs to a home too, and a failed command must not create it either.
        EXPECT_FALSE(fs::exists(state_home(home) + "/zk"));
        // An empty output marks a command that writes to standard output, for which there is no
        // path to look at.
        EXPECT_TRUE(c.output.empty() || !fs::exists(c.output)) << c.output;
    }

    const std::string home = temp_home();
    write_file(home + "/ZKM_SCHE.DAT", schedule_line("2026/12/21 dentist"));
    write_file(home + "/ZKMADD.DAT",
               address_record({"yamada", "Yamada Taro", "", "03-1234", "", "", ""}) + kAddressEnd);
    for (const char* file : {"/ZKM_SCHE.DAT", "/ZKMADD.DAT"}) {
        // Each data file gets a half-written neighbour, made to look like the remains of a save
        // that never finished.
        const std::string left = home + file + ".zktmp.999999999.Ab12Cd";
        write_file(left, "half a save");
        // Set back by 9600 hours, which is 400 days, so that tidying by age would pick the file.
        // It must come after the write, which sets the time to now.
        fs::last_write_time(left, fs::last_write_time(left) - std::chrono::hours(24 * 400));
    }
    const std::vector<std::string> before = entries_of(home);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.exchange.program) + " " + c.options);
        const ShellRun r =
            shell_run(shell_command(c.exchange.env(home), c.exchange.program, c.options));
        EXPECT_EQ(r.status, 0) << r.output;
        // Compared after each command, so a failure names the one that touched the home.
        EXPECT_EQ(entries_of(home), before);
    }
    // The calendar exports keep the time each item was first exported, and nothing else.
    std::vector<std::string> state;
    // The iterator throws if the folder is missing, so the test also fails when the exports keep
    // no state at all.
    for (const auto& entry : fs::directory_iterator(state_home(home) + "/zk"))
        state.push_back(entry.path().filename());
    EXPECT_EQ(state, std::vector<std::string>{"zkmanag-stamps"});
}

TEST(CommandLine, AVdirExportMakesTheFoldersAboveItsFolder) {
    const std::string home = temp_home();
    write_file(home + "/ZKM_SCHE.DAT", schedule_line("2026/12/21 dentist"));
    write_file(home + "/ZKMADD.DAT",
               address_record({"yamada", "Yamada Taro", "", "03-1234", "", "", ""}) + kAddressEnd);
    for (const Exchange& e : {kManager, kBook}) {
        SCOPED_TRACE(e.program);
        // None of a, b and c exists yet, so the export has to make three levels.
        const std::string top = temp_home() + "/a";
        const ShellRun r =
            shell_run(shell_command(e.env(home), e.program, "--export-vdir " + top + "/b/c"));
        EXPECT_EQ(r.status, 0) << r.output;
        // The permissions must equal 0700 exactly. Folders made with the default mode under a
        // usual umask of 022 would be 0755 and fail.
        for (const std::string& folder : {top, top + "/b", top + "/b/c"})
            EXPECT_EQ(fs::status(folder).permissions(), fs::perms::owner_all) << folder;
        // The distance from the iterator to a default-constructed one is the number of entries:
        // one item in the data, one file in the folder.
        EXPECT_EQ(std::distance(fs::directory_iterator(top + "/b/c"), {}), 1);
    }
}

// Permissions do not bind root, who reads the file as nobody.
TEST(CommandLine, AFileAnImportCannotReadIsNamedWithTheReason) {
    const std::string files = temp_home();
    // Other users may pass through the folder but not list it. Without the execute bits the
    // refusal would come from the folder and not from the locked file.
    fs::permissions(files, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    write_file(files + "/locked.ics", kCalendar);
    write_file(files + "/locked.vcf", kCard);
    // The permissions are taken away only after the content is written, as a file without them
    // could not be opened for writing by an ordinary user.
    fs::permissions(files + "/locked.ics", fs::perms::none);
    fs::permissions(files + "/locked.vcf", fs::perms::none);
    // Opening a FIFO for reading normally waits for a writer, and there is none. A program that
    // did not look at the file type first would hang here.
    ASSERT_EQ(mkfifo((files + "/fifo.vcf").c_str(), 0600), 0);
    // In a folder of calendars, a folder whose name ends like one.
    fs::create_directories(files + "/calendars/sub.ics");
    write_file(files + "/calendars/good.ics", kCalendar);
    struct Case {
        Exchange exchange;
        std::string options, wanted;
        // Set for the two locked files, which must be read by a user whom the permissions bind.
        bool as_other = false;
    };
    for (const Case& c :
         {Case{kManager, "--import-ics " + files + "/locked.ics",
               "zkmanag: cannot read " + files + "/locked.ics: Permission denied\n", true},
          Case{kBook, "--import-vcf " + files + "/locked.vcf",
               "zkmadd: cannot read " + files + "/locked.vcf: Permission denied\n", true},
          Case{kBook, "--import-vcf " + files + "/fifo.vcf",
               "zkmadd: cannot read " + files + "/fifo.vcf: is a FIFO, not a file\n"},
          Case{kManager, "--import-ics " + files + "/calendars",
               "zkmanag: cannot read " + files + "/calendars/sub.ics: is a folder, not a file\n"},
          Case{kManager, "--import-ics " + files + "/none.ics",
               "zkmanag: cannot read " + files + "/none.ics: No such file or directory\n"}}) {
        SCOPED_TRACE(c.options);
        const std::string home = temp_home();
        // The program may run as another user, who needs to get into this home as well.
        fs::permissions(home, fs::perms::all);
        const ShellRun r = shell_run(
            c.as_other ? shell_command_as_other(c.exchange.env(home), c.exchange.program, c.options)
                       : shell_command(c.exchange.env(home), c.exchange.program, c.options));
        EXPECT_EQ(r.status, 1);
        // Only the start is compared, so more lines may follow the reason. In the folder case
        // there is a readable calendar beside sub.ics, which may add its own.
        EXPECT_EQ(r.output.substr(0, c.wanted.size()), c.wanted) << r.output;
    }
}

// Runs --agenda with a controlled locale and returns the output alone; a failed run shows up as
// text that differs from the expected one.
std::string agenda(const std::string& home, const std::string& options,
                   const std::vector<std::string>& locale = {"LC_ALL=C"}) {
    std::vector<std::string> env = manager_env(home);
    // Blanks the three variables first, so that the caller's locale cannot leak in; an empty value
    // counts as unset. The entries of locale come later and must override these, as
    // LANG=ja_JP.UTF-8 does after LANG=.
    env.insert(env.end(), {"LC_ALL=", "LC_TIME=", "LANG="});
    env.insert(env.end(), locale.begin(), locale.end());
    return shell_run(shell_command(env, "zkmanag", "--agenda " + options)).output;
}

// The first time of day in a line orders it; the lines without one come first, as Today mode
// has them (the schedules sorted). 25:00 and 1234:56 are no times.
TEST(CommandLine, TheAgendaOrdersADaysEntriesByTheirFirstTime) {
    const std::string home = temp_home();
    write_file(
        home + "/ZKM_SCHE.DAT",
        schedule_line("2026/12/21 lunch 12:30 with 13:00 coffee") +
            schedule_line("2026/12/21 call mum") + schedule_line("2026/12/21 9:05 standup") +
            schedule_line("2026/12/21 room 25:00 plan") + schedule_line("2026/12/21 code 1234:56") +
            schedule_line("2026/12/22 23:59 late") + schedule_line("2026/12/22 00:00 early"));
    write_file(home + "/ZKM_PEVT.DAT", schedule_line("MON 08:00 gym"));
    write_file(home + "/ZKM_EVET.DAT", "12/21 18:00-20:00 party\r\n12/21 solstice\r\n");
    // Entries are ordered by time and not as text, which would put "12:30" before "9:05". The
    // lunch goes by 12:30 and not 13:00, the party by its start at 18:00, and 00:00 is a valid
    // time that leads its day.
    EXPECT_EQ(agenda(home, "2026-12-21 2"),
              "2026-12-21 Mon\n    call mum\n    code 1234:56\n    room 25:00 plan\n"
              "    solstice\n    08:00 gym\n    9:05 standup\n    lunch 12:30 with 13:00 coffee\n"
              "    18:00-20:00 party\n"
              "2026-12-22 Tue\n    00:00 early\n    23:59 late\n");
}

// POSIX order: LC_ALL, then LC_TIME, then LANG; the first that is set decides.
TEST(CommandLine, TheAgendaNamesWeekdaysInJapaneseUnderAJapaneseLocale) {
    const std::string home = temp_home();
    const std::string japanese =
        "2026-05-03 (日) 憲法記念日\n2026-05-04 (月) みどりの日\n2026-05-05 (火) こどもの日\n"
        "2026-05-06 (水) 振替休日\n";
    const std::string english =
        "2026-05-03 Sun 憲法記念日\n2026-05-04 Mon みどりの日\n2026-05-05 Tue こどもの日\n"
        "2026-05-06 Wed 振替休日\n";
    struct Case {
        std::vector<std::string> locale;
        // A reference to one of the two strings above, which outlive the loop.
        const std::string& wanted;
    };
    // An empty list leaves all three variables blank and gives English. The eucJP row gets the
    // same UTF-8 text as the others: the locale picks the language of the weekday, not the
    // encoding.
    for (const Case& c : {Case{{"LANG=ja_JP.UTF-8"}, japanese}, Case{{"LANG=C"}, english},
                          Case{{}, english}, Case{{"LC_ALL=C", "LANG=ja_JP.UTF-8"}, english},
                          Case{{"LC_TIME=ja_JP.eucJP", "LANG=C"}, japanese},
                          Case{{"LC_ALL=ja_JP.UTF-8", "LC_TIME=C"}, japanese},
                          Case{{"LC_TIME=en_US.UTF-8", "LANG=ja_JP.UTF-8"}, english}}) {
        std::string trace;
        for (const std::string& variable : c.locale) trace += variable + " ";
        SCOPED_TRACE(trace);
        EXPECT_EQ(agenda(home, "2026-05-02 5", c.locale), c.wanted);
    }
}

// The law put the spring equinox of 2026 on the 20th; the original's table has the 21st, and
// a Sunday holiday of the table makes the Monday after it one.
TEST(CommandLine, TheAgendaTakesTheOriginalsHolidaysWithOldHolidays) {
    struct Case {
        // The full content of ZKMENU.DAT; the empty string writes an empty file, which stands for
        // the default holidays.
        const char* menu;
        const char* range;
        const char* wanted;
    };
    // The range 19 to 22 March 2026 holds both the 20th and the 21st, so the output shows that one
    // table replaces the other and the two are not merged. In 2027 both tables give Sunday the
    // 21st and differ only in its name.
    for (const Case& c :
         {Case{"", "2026-03-19 4", "2026-03-20 Fri 春分の日\n"},
          Case{"OLD_HOLIDAYS:+\r\n", "2026-03-19 4", "2026-03-21 Sat 祝日\n"},
          Case{"", "2027-03-20 3", "2027-03-21 Sun 春分の日\n2027-03-22 Mon 振替休日\n"},
          Case{"OLD_HOLIDAYS:+\r\n", "2027-03-20 3",
               "2027-03-21 Sun 祝日\n2027-03-22 Mon 振替休日\n"},
          Case{"OLD_HOLIDAYS:+\r\n", "2026-07-19 3", "2026-07-20 Mon 祝日\n"}}) {
        SCOPED_TRACE(std::string(c.menu) + c.range);
        const std::string home = temp_home();
        write_file(home + "/ZKMENU.DAT", c.menu);
        EXPECT_EQ(agenda(home, c.range), c.wanted);
    }
}

TEST(CommandLine, CheckConfigNamesTheLinesNeitherProgramReads) {
    struct Case {
        // report is the complete expected output; an empty one also means exit status 0.
        std::string zk_def, menu, report;
    };
    const std::string seven_apps =
        "APLLI_LIST_TOP\r\na;1\r\nb;2\r\nc;3\r\nd;4\r\ne;5\r\nf;6\r\ng;7\r\n"
        "APLLI_LIST_END\r\n";
    for (const Case& c : {
             // Comments, blank lines, list lines and the keys of both programs are read.
             Case{"B+\r\n",
                  "; colours\r\n\r\n  \tTITLE_COLOR 3\r\nMODEM_ATDT:+\r\nDOS_LIMITS:+\r\n"
                  "APLLI_LIST_TOP\r\nEditor;vi\r\nnot a key;x\r\nAPLLI_LIST_END\r\n"
                  "BACK_COLOR:+\r\nMENU_BACK_COLOR_R 3\r\n",
                  ""},
             Case{"", "SUNDAY_COLOR 2\r\nSATRUDAY_COLOR 3\r\n",
                  "ZKMENU.DAT:2: SATRUDAY_COLOR: no such key\n"},
             Case{"", "editor:vi\nFOO:+\n\x93\xfa\x95\x74 1\n",
                  "ZKMENU.DAT:1: editor: no such key\nZKMENU.DAT:2: FOO:+: no such key\n"
                  "ZKMENU.DAT:3: \xe6\x97\xa5\xe4\xbb\x98: no such key\n"},
             Case{"", "TIME_COLOR 3\r\nTIME_COLOR 4\r\n",
                  "ZKMENU.DAT:2: TIME_COLOR: not read: line 1 has the key first\n"},
             // January's key finds October's line first.
             Case{"", "SETHOLIDAY10 1\r\nSETHOLIDAY1 2\r\nSETHOLIDAY11 3\r\n",
                  "ZKMENU.DAT:1: SETHOLIDAY10: read as SETHOLIDAY1 too, as it begins with it\n"
                  "ZKMENU.DAT:2: SETHOLIDAY1: not read: line 1 (SETHOLIDAY10) begins with it and "
                  "comes first\n"},
             Case{"", "PK_LIST_TOP\r\n123;x\r\n",
                  "ZKMENU.DAT:1: PK_LIST_TOP: no PK_LIST_END after it: the list is not read\n"
                  "ZKMENU.DAT:2: 123: no such key\n"},
             Case{"", seven_apps, "ZKMENU.DAT:8: g: after the 6 lines of the list that are read\n"},
             Case{"", "MENU_BACK_COLOR_R 3\r\nMODEM_INIT:AT\r\n",
                  "ZKMENU.DAT:1: MENU_BACK_COLOR_R: read only with a line of BACK_COLOR:+\n"
                  "ZKMENU.DAT:2: MODEM_INIT:: read only with a line of DIAL_COMMAND:\n"},
             Case{"B+\r\nBACK_COLOUR_R 3\r\nTITLE_COLOR 3\r\n", "BACK_COLOR_R 3\r\n",
                  "ZK.DEF:2: BACK_COLOUR_R: no such key\n"
                  "ZK.DEF:3: TITLE_COLOR: a key of ZKMENU.DAT, not of ZK.DEF\n"
                  "ZKMENU.DAT:1: BACK_COLOR_R: a key of ZK.DEF, not of ZKMENU.DAT\n"},
         }) {
        SCOPED_TRACE(c.zk_def + c.menu);
        const std::string home = temp_home();
        // A row that leaves zk_def empty gets a file with just B+, which the first row shows to
        // draw no report. Such a row is then about ZKMENU.DAT alone.
        write_file(home + "/ZK.DEF", c.zk_def.empty() ? "B+\r\n" : c.zk_def);
        write_file(home + "/ZKMENU.DAT", c.menu);
        // Both programs must give the same report on both files, whichever of the two is asked.
        for (const char* program : {"zkmanag", "zkmadd"}) {
            // ZKDEF and ZKM_DAT are blanked so that values from the caller's environment cannot
            // lead away from this home. Standard error is not joined here, so the report has to be
            // on standard output.
            const ShellRun r = shell_run("ZKDEF= ZKM_DAT= ZK_HOME=" + home + " " +
                                         bin_path(program) + " --check-config </dev/null");
            EXPECT_EQ(r.output, c.report) << program;
            EXPECT_EQ(r.status, c.report.empty() ? 0 : 1) << program;
        }
    }
}

TEST(CommandLine, CheckConfigWithoutTheFilesSaysTheDefaultsHold) {
    const std::string home = temp_home();
    const ShellRun r = shell_run("ZKDEF= ZKM_DAT= ZK_HOME=" + home + " " + bin_path("zkmadd") +
                                 " --check-config </dev/null 2>&1");
    // Each missing file is named with the path where it was looked for, so a wrong home can be
    // recognised from the message.
    EXPECT_EQ(r.output, "ZK.DEF: none read at " + home +
                            "/ZK.DEF, the defaults hold\n"
                            "ZKMENU.DAT: none read at " +
                            home + "/ZKMENU.DAT, the defaults hold\n");
    // Missing files are no error, as the defaults apply; status 1 is kept for lines that are not
    // read as written.
    EXPECT_EQ(r.status, 0);
}

}  // namespace
