// The schedule as iCalendar, from a shell: what khal and python3-icalendar make of an export,
// what an import makes of the files Google Calendar, Apple Calendar and Thunderbird write, and
// a round trip that gives the schedule files back byte for byte.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "encoding.h"
#include "programs.h"
#include "support/shell_run.h"
#include "term_session.h"
#include "typing.h"

namespace {

// The manager's environment (today is 21 December 2026) and Japan's time zone, as words for
// env(1).
std::string manager(const std::string& home, const std::string& options,
                    const std::string& faked = "@2026-12-21 10:00:00") {
    std::vector<std::string> env = manager_env(home);
    // Replaces a FAKETIME the environment already has and adds none if it is missing. The leading
    // @ tells libfaketime to start the clock at that moment and let it run on.
    for (std::string& variable : env)
        if (variable.starts_with("FAKETIME=")) variable = "FAKETIME=" + faked;
    env.push_back("TZ=Asia/Tokyo");
    return shell_command(env, "zkmanag", options);
}

// A home with an entry of every kind, its files in the order the manager keeps them.
std::string filled_home() {
    const std::string home = temp_home();
    // The entry for the 21st is 歯医者 in Shift-JIS, the encoding of these files; the exports below
    // must show it in UTF-8. The semicolon in "party; room 5" belongs to the text and has to
    // survive the export.
    write_file(home + "/ZKM_SCHE.DAT", schedule_line("2026/12/05 dentist") +
                                           schedule_line("2026/12/21 \x8e\x95\x88\xe3\x8e\xd2") +
                                           schedule_line("2026/12/24 party; room 5"));
    write_file(home + "/ZKM_PEVT.DAT", schedule_line("M/25 rent") + schedule_line("MON gym"));
    // In a plan line the text follows the month directly, with no space between them.
    write_file(home + "/ZKM_PLAN.DAT", schedule_line("2026/12report due"));
    // Unlike in the schedule, what follows the semicolon in the event file is a comment: the
    // export gives only "Xmas eve".
    write_file(home + "/ZKM_EVET.DAT", "12/24 Xmas eve ;a comment\r\n");
    return home;
}

// khal reading the folder through a configuration of its own, one line per event.
ShellRun khal_list(const std::string& vdir, const std::string& range = "2026-12-01 30d") {
    const std::string dir = temp_home();
    write_file(dir + "/khal.conf", "[calendars]\n[[zk]]\npath = " + vdir +
                                       "\n[sqlite]\npath = " + dir +
                                       "/khal.db\n[locale]\ntimeformat = %H:%M\n"
                                       "dateformat = %Y-%m-%d\nlongdateformat = %Y-%m-%d\n"
                                       "datetimeformat = %Y-%m-%d %H:%M\n"
                                       "longdatetimeformat = %Y-%m-%d %H:%M\n");
    return shell_run("TZ=Asia/Tokyo khal -c " + dir +
                     "/khal.conf list --format '{start-date} {title}' --day-format '' " + range +
                     " 2>&1 | grep -v '^$'");
}

// python3-icalendar parsing every file given: per component its kind, UID, DTSTAMP, start or
// due date, rule and summary; it fails on anything it cannot read.
ShellRun icalendar_components(const std::string& files) {
    // The script goes through every component but reports only events and to-dos. An event is
    // dated by DTSTART, a to-do by DUE, and a missing rule prints as "-". An assertion that fails
    // leaves a traceback in the output, since standard error is joined to it.
    const std::string script =
        "import sys, icalendar\n"
        "for name in sorted(sys.argv[1:]):\n"
        "    cal = icalendar.Calendar.from_ical(open(name, 'rb').read())\n"
        "    for c in cal.walk():\n"
        "        if c.name not in ('VEVENT', 'VTODO'): continue\n"
        "        assert c.get('DTSTAMP') is not None and c.get('UID')\n"
        "        when = c.decoded('DTSTART' if c.name == 'VEVENT' else 'DUE')\n"
        "        rule = c.get('RRULE')\n"
        "        print(c.name, when, rule.to_ical().decode() if rule else '-', c.get('SUMMARY'))\n";
    const std::string dir = temp_home();
    write_file(dir + "/parse.py", script);
    // Sorting the lines makes the result the same whether the entries come from one file or from
    // many, in whatever order.
    return shell_run("/usr/bin/python3 " + dir + "/parse.py " + files + " 2>&1 | sort");
}

TEST(CalendarExport, KhalListsEveryEntryOnItsDaysAndIcalendarReadsEveryFile) {
    const std::string home = filled_home();
    const std::string vdir = temp_home() + "/calendar";
    const ShellRun exported = shell_run(manager(home, "--export-vdir " + vdir));
    ASSERT_EQ(exported.status, 0) << exported.output;

    const ShellRun khal = khal_list(vdir);
    EXPECT_EQ(khal.output,
              "2026-12-05 dentist\n2026-12-07 gym\n2026-12-14 gym\n2026-12-21 gym\n"
              "2026-12-21 歯医者\n2026-12-24 Xmas eve\n2026-12-24 party; room 5\n"
              "2026-12-25 rent\n2026-12-28 gym\n");
    // The repeating entries are there in any year the organiser shows, long before today.
    EXPECT_EQ(khal_list(vdir, "1995-01-02 1995-01-08").output, "1995-01-02 gym\n");
    EXPECT_EQ(khal_list(vdir, "1995-12-24 1995-12-25").output,
              "1995-12-24 Xmas eve\n1995-12-25 gym\n1995-12-25 rent\n");

    const std::string expected =
        "VEVENT 1980-01-07 FREQ=WEEKLY;BYDAY=MO gym\n"
        "VEVENT 1980-01-25 FREQ=MONTHLY;BYMONTHDAY=25 rent\n"
        "VEVENT 1980-12-24 FREQ=YEARLY Xmas eve\n"
        "VEVENT 2026-12-05 - dentist\n"
        "VEVENT 2026-12-21 - 歯医者\n"
        "VEVENT 2026-12-24 - party; room 5\n"
        "VTODO 2026-12-31 - report due\n";
    EXPECT_EQ(icalendar_components(vdir + "/*.ics").output, expected);
    const ShellRun one = shell_run(manager(home, "--export-ics " + vdir + "/../all.ics"));
    ASSERT_EQ(one.status, 0) << one.output;
    EXPECT_EQ(icalendar_components(vdir + "/../all.ics").output, expected);

    // A vdir holds one item per file, named by its UID.
    const ShellRun uids = shell_run("cd " + vdir +
                                    " && for f in *.ics; do [ \"$(grep -c '^UID:' $f)\" = 1 ] && "
                                    "grep -q \"^UID:${f%.ics}\" $f && echo ok; done | wc -l");
    EXPECT_EQ(uids.output, "7\n");

    // An entry deleted since goes from the folder with its file; files of others stay.
    write_file(vdir + "/other.ics", "not ours");
    write_file(home + "/ZKM_SCHE.DAT", schedule_line("2026/12/21 \x8e\x95\x88\xe3\x8e\xd2") +
                                           schedule_line("2026/12/24 party; room 5"));
    ASSERT_EQ(shell_run(manager(home, "--export-vdir " + vdir)).status, 0);
    EXPECT_EQ(khal_list(vdir).output.find("dentist"), std::string::npos);
    EXPECT_EQ(shell_run("ls " + vdir + " | wc -l").output, "7\n");
}

// The UIDs and the DTSTAMPs stay from one export to the next; an edited entry's stamp is the
// time of the export that first wrote it.
TEST(CalendarExport, TheUidsAndStampsStayFromOneExportToTheNextAndStandardOutputTakesIt) {
    const std::string home = filled_home();
    const std::string uids = " | tr -d '\\r' | grep -E '^(UID|DTSTAMP):' | sort";
    const ShellRun first = shell_run(manager(home, "--export-ics -") + uids);
    const ShellRun later =
        shell_run(manager(home, "--export-ics -", "@2027-01-02 08:00:00") + uids);
    ASSERT_EQ(first.status, 0);
    EXPECT_NE(first.output.find("DTSTAMP:20261221T010000Z"), std::string::npos) << first.output;
    EXPECT_EQ(later.output, first.output);
    EXPECT_EQ(std::count(first.output.begin(), first.output.end(), '\n'), 14);

    write_file(home + "/ZKM_PLAN.DAT", schedule_line("2026/12report sent"));
    const ShellRun edited =
        shell_run(manager(home, "--export-ics -", "@2027-01-02 08:00:00") + uids);
    EXPECT_EQ(edited.output.find("DTSTAMP:20270101T230000Z"),
              edited.output.rfind("DTSTAMP:20270101T230000Z"))
        << edited.output;
    EXPECT_NE(edited.output.find("DTSTAMP:20270101T230000Z"), std::string::npos) << edited.output;
}

// A second export of an unchanged home writes no file (a syncer then uploads nothing); an
// edited entry changes exactly its own file and takes the old one's away.
TEST(CalendarExport, AnExportWritesOnlyTheFilesWhoseItemsChanged) {
    const std::string home = filled_home();
    const std::string vdir = temp_home() + "/calendar";
    const std::string times = "cd " + vdir + " && stat -c '%n %i %y' *.ics | sort";
    ASSERT_EQ(shell_run(manager(home, "--export-vdir " + vdir)).status, 0);
    const std::string before = vdir + "/../before";
    shell_run(times + " >" + before);
    ASSERT_EQ(shell_run(manager(home, "--export-vdir " + vdir, "@2027-01-02 08:00:00")).status, 0);
    EXPECT_EQ(shell_run(times + " | diff " + before + " -").output, "");

    write_file(home + "/ZKM_PLAN.DAT", schedule_line("2026/12report sent"));
    ASSERT_EQ(shell_run(manager(home, "--export-vdir " + vdir, "@2027-01-03 08:00:00")).status, 0);
    const ShellRun changed = shell_run(times + " | diff " + before + " - | grep '^[<>]'");
    EXPECT_EQ(std::count(changed.output.begin(), changed.output.end(), '\n'), 2) << changed.output;
    EXPECT_EQ(shell_run("grep -l 'report sent' " + vdir + "/*.ics | wc -l").output, "1\n");
}

// Every day the files can hold is written as a DATE python3-icalendar reads, up to the last
// day of 9999 (which has no next day for a DTEND); a key that names no day is named and left
// out, and the export ends with status 1.
TEST(CalendarExport, EdgeDatesAreValidDatesOrNamedAndLeftOut) {
    struct Case {
        const char* line;
        const char* read;  // what python3-icalendar reads; nullptr: named and left out
    };
    const Case schedules[] = {
        {"0001/01/01 first year", "VEVENT 0001-01-01 - first year"},
        {"1873/01/01 oldest data", "VEVENT 1873-01-01 - oldest data"},
        {"2024/02/29 leap day", "VEVENT 2024-02-29 - leap day"},
        {"3001/06/15 past libical", "VEVENT 3001-06-15 - past libical"},
        {"9999/12/31 last day", "VEVENT 9999-12-31 - last day"},
        {"0000/01/01 no year", nullptr},
        {"2026/02/29 no leap", nullptr},
        {"2026/02/31 short month", nullptr},
        {"2026/04/31 april", nullptr},
        {"2026/13/01 month 13", nullptr},
        {"2026/00/10 month 0", nullptr},
    };
    const Case plans[] = {{"9999/12last plan", "VTODO 9999-12-31 - last plan"},
                          {"2026/13no month", nullptr}};
    const Case personal[] = {
        {"M/31 month end", "VEVENT 1980-01-31 FREQ=MONTHLY;BYMONTHDAY=31 month end"},
        {"M/32 no day", nullptr}};
    const std::string home = temp_home();
    std::string expected_read, expected_named;
    const auto fill = [&](const char* file, const auto& cases) {
        std::string lines;
        for (const Case& c : cases) {
            lines += schedule_line(c.line);
            if (c.read)
                expected_read += std::string(c.read) + "\n";
            else
                expected_named += "zkmanag: " + home + file + ": \"" + c.line +
                                  "\" is on no day of the calendar; it is left out\n";
        }
        write_file(home + file, lines);
    };
    fill("/ZKM_SCHE.DAT", schedules);
    fill("/ZKM_PLAN.DAT", plans);
    fill("/ZKM_PEVT.DAT", personal);
    const std::string vdir = temp_home() + "/calendar";
    const auto sorted = [](const std::string& lines) {
        return shell_run("printf '%s' '" + lines + "' | sort").output;
    };
    const ShellRun exported = shell_run(manager(home, "--export-vdir " + vdir) + " 2>&1 | sort");
    EXPECT_EQ(exported.output, sorted(expected_named));
    EXPECT_EQ(shell_run(manager(home, "--export-vdir " + vdir) + " 2>/dev/null").status, 1);
    EXPECT_EQ(icalendar_components(vdir + "/*.ics").output, sorted(expected_read));
}

TEST(CalendarExchange, ExportAndImportIntoAnEmptyHomeGiveTheSameFiles) {
    const std::string home = filled_home();
    const std::string out = temp_home();
    ASSERT_EQ(shell_run(manager(home, "--export-ics " + out + "/all.ics")).status, 0);
    ASSERT_EQ(shell_run(manager(home, "--export-vdir " + out + "/vdir")).status, 0);
    for (const char* source : {"/all.ics", "/vdir"}) {
        SCOPED_TRACE(source);
        const std::string fresh = temp_home();
        const ShellRun imported = shell_run(manager(fresh, "--import-ics " + out + source));
        EXPECT_EQ(imported.status, 0);
        // Of the seven exported entries six are added. The seventh comes from the event file
        // ZKM_EVET.DAT, which the import does not write, so it is counted separately and is
        // neither added nor refused.
        EXPECT_EQ(imported.output,
                  "zkmanag: 6 added, 0 already present, 0 characters without a Shift-JIS form "
                  "written as 〓, 0 refused, 1 events of an event file left to that file\n");
        for (const char* file : {"/ZKM_SCHE.DAT", "/ZKM_PEVT.DAT", "/ZKM_PLAN.DAT"})
            EXPECT_EQ(read_file(fresh + file), read_file(home + file)) << file;
        // Once more: everything is there already and no file changes.
        const ShellRun again = shell_run(manager(fresh, "--import-ics " + out + source));
        // The entries are recognised although this is a new run of the program: six are already
        // present and none is added a second time.
        EXPECT_EQ(again.output.rfind("zkmanag: 0 added, 6 already present", 0), 0u) << again.output;
        EXPECT_EQ(read_file(fresh + "/ZKM_SCHE.DAT"), read_file(home + "/ZKM_SCHE.DAT"));
    }
}

// Lines of a calendar file: CR LF after each.
std::string ics(std::initializer_list<const char*> lines) {
    std::string text;
    for (const char* line : lines) text += std::string(line) + "\r\n";
    return text;
}

// Three ways to give a start: a plain date, a time in UTC and a time in a named zone. The second,
// 01:30 UTC, is 10:30 in Japan. The cake in its summary has no Shift-JIS form.
const std::string kGoogle = ics({"BEGIN:VCALENDAR",
                                 "PRODID:-//Google Inc//Google Calendar 70.9054//EN",
                                 "VERSION:2.0",
                                 "CALSCALE:GREGORIAN",
                                 "METHOD:PUBLISH",
                                 "X-WR-TIMEZONE:Asia/Tokyo",
                                 "BEGIN:VEVENT",
                                 "DTSTART;VALUE=DATE:20261203",
                                 "DTEND;VALUE=DATE:20261204",
                                 "DTSTAMP:20261201T000000Z",
                                 "UID:1a2b3c@google.com",
                                 "SUMMARY:忘年会",
                                 "TRANSP:TRANSPARENT",
                                 "END:VEVENT",
                                 "BEGIN:VEVENT",
                                 "DTSTART:20261210T013000Z",
                                 "DTEND:20261210T020000Z",
                                 "DTSTAMP:20261201T000000Z",
                                 "UID:4d5e6f@google.com",
                                 "SUMMARY:Standup 🎂",
                                 "END:VEVENT",
                                 "BEGIN:VEVENT",
                                 "DTSTART;TZID=Asia/Tokyo:20261201T190000",
                                 "DTEND;TZID=Asia/Tokyo:20261201T200000",
                                 "RRULE:FREQ=WEEKLY;BYDAY=TU",
                                 "DTSTAMP:20261201T000000Z",
                                 "UID:789@google.com",
                                 "SUMMARY:英会話",
                                 "END:VEVENT",
                                 "END:VCALENDAR"});

// New York's zone of its own, a summary folded at 75 bytes, a monthly event, a weekly one
// whose evening there is the next morning here, and a monthly one on the 31st that is no day
// of every month here.
const std::string kApple =
    ics({"BEGIN:VCALENDAR",
         "VERSION:2.0",
         "PRODID:-//Apple Inc.//macOS 14.0//EN",
         "CALSCALE:GREGORIAN",
         "BEGIN:VTIMEZONE",
         "TZID:America/New_York",
         "BEGIN:DAYLIGHT",
         "TZOFFSETFROM:-0500",
         "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=2SU",
         "DTSTART:20070311T020000",
         "TZNAME:EDT",
         "TZOFFSETTO:-0400",
         "END:DAYLIGHT",
         "BEGIN:STANDARD",
         "TZOFFSETFROM:-0400",
         "RRULE:FREQ=YEARLY;BYMONTH=11;BYDAY=1SU",
         "DTSTART:20071104T020000",
         "TZNAME:EST",
         "TZOFFSETTO:-0500",
         "END:STANDARD",
         "END:VTIMEZONE",
         "BEGIN:VEVENT",
         "CREATED:20261120T100000Z",
         "UID:5F0C3B7A-1111-4C2E-9D7B-ABCDEF012345",
         "DTEND;TZID=America/New_York:20261211T210000",
         "TRANSP:OPAQUE",
         "SUMMARY:New York call with the team about the budget of next year and the",
         "  new offices",
         "DTSTART;TZID=America/New_York:20261211T200000",
         "DTSTAMP:20261120T100000Z",
         "SEQUENCE:0",
         "END:VEVENT",
         "BEGIN:VEVENT",
         "UID:5F0C3B7A-2222",
         "DTSTART;VALUE=DATE:20261201",
         "DTEND;VALUE=DATE:20261202",
         "RRULE:FREQ=MONTHLY;BYMONTHDAY=1",
         "SUMMARY:家賃の振り込み",
         "DTSTAMP:20261120T100000Z",
         "END:VEVENT",
         "BEGIN:VEVENT",
         "UID:5F0C3B7A-3333",
         "DTSTART;TZID=America/New_York:20261201T200000",
         "DTEND;TZID=America/New_York:20261201T210000",
         "RRULE:FREQ=WEEKLY;BYDAY=TU",
         "SUMMARY:Tuesday evening in New York",
         "DTSTAMP:20261120T100000Z",
         "END:VEVENT",
         "BEGIN:VEVENT",
         "UID:5F0C3B7A-4444",
         "DTSTART;TZID=America/New_York:20261231T200000",
         "RRULE:FREQ=MONTHLY;BYMONTHDAY=31",
         "SUMMARY:Month end in New York",
         "DTSTAMP:20261120T100000Z",
         "END:VEVENT",
         "END:VCALENDAR"});

// A rule with an end, a summary folded inside a character and longer than a line, a to-do.
const std::string kThunderbird = ics({"BEGIN:VCALENDAR",
                                      "PRODID:-//Mozilla.org/NONSGML Mozilla Calendar V1.1//EN",
                                      "VERSION:2.0",
                                      "BEGIN:VEVENT",
                                      "CREATED:20261101T120000Z",
                                      "UID:tb-1",
                                      "DTSTART;VALUE=DATE:20261215",
                                      "DTEND;VALUE=DATE:20261216",
                                      "RRULE:FREQ=MONTHLY;COUNT=3;BYMONTHDAY=15",
                                      "SUMMARY:Zahnarzt – Kontrolle",
                                      "END:VEVENT",
                                      "BEGIN:VEVENT",
                                      "UID:tb-2",
                                      "DTSTART;VALUE=DATE:20261220",
                                      "DTEND;VALUE=DATE:20261221",
                                      "SUMMARY:長い件名の予定です。長い件名の予定です。\xe9",
                                      " \x95\xb7い件名の予定です。長い件名の予定です。",
                                      "END:VEVENT",
                                      "BEGIN:VTODO",
                                      "UID:tb-3",
                                      "DUE;VALUE=DATE:20270131",
                                      "SUMMARY:Steuererklärung",
                                      "END:VTODO",
                                      "END:VCALENDAR"});

TEST(CalendarImport, WhatGoogleAppleAndThunderbirdWriteLandsOnItsDays) {
    struct Case {
        const char* name;
        const std::string& calendar;
        std::string schedule, personal, plan, summary;
    };
    const Case cases[] = {
        {"Google", kGoogle, sjis_lines({"2026/12/03 忘年会", "2026/12/10 10:30 Standup 〓"}),
         sjis_lines({"TUE 19:00 英会話"}), "",
         "3 added, 0 already present, 1 characters without a Shift-JIS form written as 〓, "
         "0 refused\n"},
        // The 31st in New York is the 1st here, of the months after those with a 31st, up to
        // three years ahead.
        {"Apple", kApple,
         sjis_lines({"2026/12/12 10:00 New York call with the team about the budget of next "
                     "year and",
                     "2027/01/01 10:00 Month end in New York",
                     "2027/02/01 10:00 Month end in New York",
                     "2027/04/01 09:00 Month end in New York",
                     "2027/06/01 09:00 Month end in New York",
                     "2027/08/01 09:00 Month end in New York",
                     "2027/09/01 09:00 Month end in New York",
                     "2027/11/01 09:00 Month end in New York",
                     "2028/01/01 10:00 Month end in New York",
                     "2028/02/01 10:00 Month end in New York",
                     "2028/04/01 09:00 Month end in New York",
                     "2028/06/01 09:00 Month end in New York",
                     "2028/08/01 09:00 Month end in New York",
                     "2028/09/01 09:00 Month end in New York",
                     "2028/11/01 09:00 Month end in New York",
                     "2029/01/01 10:00 Month end in New York",
                     "2029/02/01 10:00 Month end in New York",
                     "2029/04/01 09:00 Month end in New York",
                     "2029/06/01 09:00 Month end in New York",
                     "2029/08/01 09:00 Month end in New York",
                     "2029/09/01 09:00 Month end in New York",
                     "2029/11/01 09:00 Month end in New York"}),
         sjis_lines({"M/01 家賃の振り込み", "WED 10:00 Tuesday evening in New York"}), "",
         "24 added, 0 already present, 0 characters without a Shift-JIS form written as 〓, "
         "0 refused, 1 texts cut\n"},
        {"Thunderbird", kThunderbird,
         sjis_lines({"2026/12/15 Zahnarzt 〓 Kontrolle",
                     "2026/12/20 長い件名の予定です。長い件名の予定です。長い件名の予定です。"
                     "長い件",
                     "2027/01/15 Zahnarzt 〓 Kontrolle", "2027/02/15 Zahnarzt 〓 Kontrolle"}),
         "", sjis_lines({"2027/01Steuererkl〓rung"}),
         "5 added, 0 already present, 4 characters without a Shift-JIS form written as 〓, "
         "0 refused, 1 texts cut\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string home = temp_home();
        write_file(home + "/in.ics", c.calendar);
        const ShellRun r = shell_run(manager(home, "--import-ics " + home + "/in.ics"));
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.output, "zkmanag: " + c.summary);
        EXPECT_EQ(read_file(home + "/ZKM_SCHE.DAT"), c.schedule);
        EXPECT_EQ(read_file(home + "/ZKM_PEVT.DAT"), c.personal);
        EXPECT_EQ(read_file(home + "/ZKM_PLAN.DAT"), c.plan);
    }
}

TEST(CalendarImport, AFullImageTakesWhatFitsAndRefusesTheRestWithACount) {
    const std::string home = temp_home();
    write_file(home + "/ZKMENU.DAT", "DOS_LIMITS:+\r\n");
    std::string personal;
    for (int n = 10; n < 69; ++n) personal += schedule_line("SUN old " + std::to_string(n));
    write_file(home + "/ZKM_PEVT.DAT", personal);
    std::string calendar = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//t//t//EN\r\n";
    for (int day = 1; day <= 4; ++day)
        calendar += "BEGIN:VEVENT\r\nUID:m" + std::to_string(day) +
                    "\r\nDTSTART;VALUE=DATE:2026120" + std::to_string(day) +
                    "\r\nRRULE:FREQ=MONTHLY;BYMONTHDAY=" + std::to_string(day) +
                    "\r\nSUMMARY:monthly\r\nEND:VEVENT\r\n";
    write_file(home + "/in.ics", calendar + "END:VCALENDAR\r\n");
    const ShellRun r = shell_run(manager(home, "--import-ics " + home + "/in.ics"));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output.rfind("zkmanag: 2 added, 0 already present", 0), 0u) << r.output;
    EXPECT_NE(r.output.find(", 2 refused"), std::string::npos) << r.output;
    EXPECT_EQ(read_file(home + "/ZKM_PEVT.DAT"),
              schedule_line("M/01 monthly") + schedule_line("M/02 monthly") + personal);
}

// An 8,000-line schedule is exported and listed whole; with DOS_LIMITS:+, which lets its image
// take 799 lines as the DOS program did, every option says so, does nothing and ends with 1.
TEST(LargeSchedule, EightThousandLinesAreExportedAndListedWholeOrNotAtAll) {
    const std::string home = temp_home();
    std::string lines;
    for (int n = 0; n < 8000; ++n) {
        char text[40];
        std::snprintf(text, sizeof text, "2026/12/%02d entry %04d", 1 + n % 28, n);
        lines += schedule_line(text);
    }
    write_file(home + "/ZKM_SCHE.DAT", lines);
    const auto count = [](const std::string& text, const std::string& part) {
        std::size_t n = 0;
        for (std::size_t at = text.find(part); at != std::string::npos;
             at = text.find(part, at + 1))
            ++n;
        return n;
    };
    const std::string ics = home + "/all.ics";
    const ShellRun exported = shell_run(manager(home, "--export-ics " + ics));
    EXPECT_EQ(exported.status, 0) << exported.output;
    EXPECT_EQ(count(read_file(ics), "BEGIN:VEVENT"), 8000u);
    const ShellRun agenda = shell_run(manager(home, "--agenda 2026-12-01 31"));
    EXPECT_EQ(agenda.status, 0) << agenda.output.substr(0, 200);
    EXPECT_EQ(count(agenda.output, " entry "), 8000u);

    write_file(home + "/ZKMENU.DAT", "DOS_LIMITS:+\r\n");
    const std::string out = temp_home();
    const std::vector<std::pair<std::string, std::string>> options = {
        {"--export-ics " + out + "/all.ics", "nothing is exported"},
        {"--export-vdir " + out + "/vdir", "nothing is exported"},
        {"--agenda 2026-12-01 31", "nothing is printed"},
        {"--sheet monthly 2026-12-01 --prn " + out + "/sheet.prn", "no sheet is made"},
        {"--import-ics " + ics, "nothing is imported"},
        {"--sync-vdir " + out, "nothing is synced"},
    };
    for (const auto& [option, outcome] : options) {
        const ShellRun refused = shell_run(manager(home, option));
        EXPECT_EQ(refused.status, 1) << option;
        // An import still counts what it added: none.
        EXPECT_TRUE(refused.output.starts_with("zkmanag: " + home +
                                               "/ZKM_SCHE.DAT holds 8000 lines, more than the 799 "
                                               "that DOS_LIMITS:+ allows; " +
                                               outcome + "\n"))
            << refused.output;
    }
    EXPECT_TRUE(std::filesystem::is_empty(out));
    EXPECT_EQ(read_file(home + "/ZKM_SCHE.DAT"), lines);
}

TEST(CalendarImport, AnImportWhileTheManagerHasTheFilesOpenIsMergedWithItsSave) {
    const std::string home = temp_home();
    write_file(home + "/in.ics", kGoogle);
    TermSession t = start_manager(home, "/T");
    // The manager now has an entry in memory that is not yet in its file, and the import that
    // follows writes to the schedule behind its back.
    add_entry(t, "typed");
    const ShellRun r = shell_run(manager(home, "--import-ics " + home + "/in.ics"));
    EXPECT_EQ(r.status, 0) << r.output;
    quit_through_merge_notice(t);
    EXPECT_EQ(t.wait_exit(), 0);
    // The typed entry stands on the faked today, 21 December, and the merge puts it after the two
    // imported ones in the order of dates.
    EXPECT_EQ(read_file(home + "/ZKM_SCHE.DAT"),
              sjis_lines({"2026/12/03 忘年会", "2026/12/10 10:30 Standup 〓", "2026/12/21 typed"}));
    // The repeating entry was added by the import alone; the manager's save on leaving must not
    // wipe it out.
    EXPECT_EQ(read_file(home + "/ZKM_PEVT.DAT"), sjis_lines({"TUE 19:00 英会話"}));
}

TEST(CalendarImport, WhatIsNoCalendarIsNamedAndNothingIsWritten) {
    const std::string home = temp_home();
    write_file(home + "/in.ics", "hello\r\n");
    const ShellRun r = shell_run(manager(home, "--import-ics " + home + "/in.ics"));
    EXPECT_EQ(r.status, 1);
    // The message has to name the path, so that a user can tell which file was not a calendar. The
    // count of added entries is still printed.
    EXPECT_NE(r.output.find("cannot read a calendar from " + home + "/in.ics"), std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("0 added"), std::string::npos) << r.output;
    // A failed import must not even leave an empty schedule file behind in a home that had none.
    EXPECT_FALSE(access((home + "/ZKM_SCHE.DAT").c_str(), F_OK) == 0);
    // An option without its file name is a mistake in the command line and ends with 2, apart from
    // the 1 of an import that failed.
    EXPECT_EQ(shell_run(manager(home, "--import-ics")).status, 2);
}

// A start at an hour past 23 or in a zone nobody knows is named with its file and line, in an
// import and in a sync, and only that event is left out. The lines of a VTIMEZONE's and a
// VALARM's own starts are passed over.
TEST(CalendarImport, AStartThatIsNoTimeOfDayOrInAnUnknownZoneIsNamedWithItsLine) {
    const std::string calendar =
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//t//t//EN\r\n"
        "BEGIN:VTIMEZONE\r\nTZID:Asia/Tokyo\r\nBEGIN:STANDARD\r\n"
        "DTSTART:19700101T000000\r\nTZOFFSETFROM:+0900\r\nTZOFFSETTO:+0900\r\n"
        "END:STANDARD\r\nEND:VTIMEZONE\r\n"  // 10
        "BEGIN:VEVENT\r\nUID:good\r\nDTSTAMP:20261201T000000Z\r\n"
        "DTSTART;TZID=Asia/Tokyo:20261201T100000\r\nSUMMARY:good\r\nEND:VEVENT\r\n"  // 16
        "BEGIN:VEVENT\r\nUID:late\r\nDTSTAMP:20261201T000000Z\r\n"
        "BEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-PT5M\r\nEND:VALARM\r\n"
        "SUMMARY:late\r\n DTSTART folded into the summary\r\n"
        "DTSTART:20261202T250000\r\nEND:VEVENT\r\n"  // line 27
        "BEGIN:VTODO\r\nUID:mars\r\nDTSTAMP:20261201T000000Z\r\n"
        "DUE;TZID=Mars/Olympus:20261203T100000\r\nSUMMARY:mars\r\nEND:VTODO\r\n"  // line 32
        "END:VCALENDAR\r\n";
    const std::string home = temp_home(), vdir = temp_home();
    write_file(home + "/in.ics", calendar);
    const std::string late =
        ": line 27: DTSTART hour 25 minute 0 is no time of day; the event is "
        "left out\n";
    const std::string mars =
        ": line 32: DUE TZID Mars/Olympus is no time zone known here; the to-do is left out\n";

    const ShellRun imported = shell_run(manager(home, "--import-ics " + home + "/in.ics"));
    EXPECT_EQ(imported.status, 1);
    EXPECT_EQ(imported.output, "zkmanag: " + home + "/in.ics" + late + "zkmanag: " + home +
                                   "/in.ics" + mars +
                                   "zkmanag: 1 added, 0 already present, 0 characters without a "
                                   "Shift-JIS form written as 〓, 2 refused\n");
    EXPECT_EQ(read_file(home + "/ZKM_SCHE.DAT"), schedule_line("2026/12/01 10:00 good"));

    write_file(vdir + "/in.ics", calendar);
    const ShellRun synced = shell_run(manager(temp_home(), "--sync-vdir " + vdir));
    EXPECT_NE(synced.output.find("here 1 added"), std::string::npos) << synced.output;
    EXPECT_NE(synced.output.find("zkmanag: " + vdir + "/in.ics" + late), std::string::npos)
        << synced.output;
    EXPECT_NE(synced.output.find("zkmanag: " + vdir + "/in.ics" + mars), std::string::npos)
        << synced.output;
}

// A backup of a schedule file: made at the faked time, named by the file and a tag of its path.
bool backup_of(const std::string& name, const std::string& file) {
    return std::regex_match(
        name, std::regex("20261221-1000[0-9]{2}\\.[0-9]{3}-" + file + "-[0-9a-f]{8}"));
}

TEST(CalendarImport, AnImportKeepsACopyOfEachFileItChangesAndASyncThatChangesNothingNone) {
    const std::string home = filled_home();
    const std::string vdir = temp_home() + "/vdir";
    const std::string schedule = read_file(home + "/ZKM_SCHE.DAT");
    const std::string personal = read_file(home + "/ZKM_PEVT.DAT");
    const std::string plan = read_file(home + "/ZKM_PLAN.DAT");
    // A first sync with an empty folder sends everything there and changes nothing here.
    const ShellRun synced = shell_run(manager(home, "--sync-vdir " + vdir));
    ASSERT_EQ(synced.status, 0) << synced.output;
    EXPECT_EQ(read_file(home + "/ZKM_SCHE.DAT"), schedule);
    EXPECT_EQ(backup_names(home), std::vector<std::string>{});

    write_file(home + "/in.ics", kGoogle);
    const ShellRun imported = shell_run(manager(home, "--import-ics " + home + "/in.ics"));
    ASSERT_EQ(imported.status, 0) << imported.output;
    ASSERT_NE(read_file(home + "/ZKM_SCHE.DAT"), schedule);
    const std::string folder = state_home(home) + "/zk/backups";
    EXPECT_EQ(std::filesystem::status(folder).permissions(), std::filesystem::perms::owner_all);
    // The schedules and the personal events changed, the plans did not.
    std::vector<std::string> names = backup_names(home);
    ASSERT_EQ(names.size(), 2u) << testing::PrintToString(names);
    if (names[0].find("ZKM_SCHE") != std::string::npos) std::swap(names[0], names[1]);
    EXPECT_TRUE(backup_of(names[0], "ZKM_PEVT\\.DAT")) << names[0];
    EXPECT_TRUE(backup_of(names[1], "ZKM_SCHE\\.DAT")) << names[1];
    EXPECT_EQ(read_file(folder + "/" + names[0]), personal);
    EXPECT_EQ(read_file(folder + "/" + names[1]), schedule);
    for (const std::string& name : names)
        EXPECT_EQ(std::filesystem::status(folder + "/" + name).permissions(),
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    // Nothing new to import, nothing new from the folder: no file changes, no copy is made.
    ASSERT_EQ(shell_run(manager(home, "--import-ics " + home + "/in.ics")).status, 0);
    const ShellRun again = shell_run(manager(home, "--sync-vdir " + vdir));
    ASSERT_EQ(again.status, 0) << again.output;
    EXPECT_EQ(backup_names(home).size(), 2u);

    // Where no copy can be made, the import writes nothing and says why.
    const std::string before = read_file(home + "/ZKM_SCHE.DAT");
    const std::string personal_before = read_file(home + "/ZKM_PEVT.DAT");
    write_file(home + "/in.ics", kApple);
    std::vector<std::string> env = manager_env(home);
    env.insert(env.end(), {"TZ=Asia/Tokyo", "XDG_STATE_HOME=" + home + "/in.ics/state"});
    const ShellRun refused =
        shell_run(shell_command(env, "zkmanag", "--import-ics " + home + "/in.ics"));
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.output.find("zkmanag: cannot save " + home +
                                  "/ZKM_SCHE.DAT: no backup could be made"),
              std::string::npos)
        << refused.output;
    EXPECT_EQ(read_file(home + "/ZKM_SCHE.DAT"), before);
    EXPECT_EQ(read_file(home + "/ZKM_PEVT.DAT"), personal_before);
    EXPECT_EQ(read_file(home + "/ZKM_PLAN.DAT"), plan);
}

}  // namespace

namespace {

// A file that cannot be read leaves the folder of an earlier export as it was: an export
// without it would remove its items' files, and a syncer would take them off the phone.
TEST(CalendarExport, AFileThatCannotBeReadStopsTheExport) {
    const std::string home = filled_home();
    const std::string vdir = temp_home() + "/calendar";
    ASSERT_EQ(shell_run(manager(home, "--export-vdir " + vdir)).status, 0);
    const std::string before = shell_run("cd " + vdir + " && md5sum * | sort").output;
    std::filesystem::remove(home + "/ZKM_PEVT.DAT");
    std::filesystem::create_directory(home + "/ZKM_PEVT.DAT");
    for (const std::string& option : {"--export-vdir " + vdir, "--export-ics " + home + "/x.ics"}) {
        const ShellRun r = shell_run(manager(home, option));
        EXPECT_EQ(r.status, 1) << option;
        EXPECT_NE(r.output.find("zkmanag: nothing is exported"), std::string::npos) << r.output;
    }
    EXPECT_EQ(shell_run("cd " + vdir + " && md5sum * | sort").output, before);
    EXPECT_FALSE(std::filesystem::exists(home + "/x.ics"));
}

}  // namespace

// Google's export of series with an end, an EXDATE, a moved occurrence, an event of several
// days, a birthday and a cancelled event, each on every day it happens.
TEST(CalendarImport, EverySeriesOfAGoogleExportShowsOnEachOfItsDays) {
    const std::string home = temp_home();
    const ShellRun r = shell_run(
        manager(home, "--import-ics " ZK_SOURCE_DIR "/tests/fixtures/exchange/google.ics"));
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output.rfind("zkmanag: 259 added, 0 already present", 0), 0u) << r.output;
    EXPECT_NE(r.output.find(", 1 texts cut, 1 skipped (1 cancelled), dropped: 1 ATTENDEE, "
                            "1 DESCRIPTION, 1 LOCATION, 1 ORGANIZER, 1 VALARM"),
              std::string::npos)
        << r.output;
    EXPECT_EQ(read_file(home + "/ZKM_EVET.DAT"), pc98::utf8_to_sjis("03/14 母の誕生日\r\n"));
    const ShellRun agenda = shell_run(manager(home, "--agenda 2026-12-27 18"));
    EXPECT_EQ(
        agenda.output,
        "2026-12-29 Tue\n    年末年始休暇\n2026-12-30 Wed\n    年末年始休暇\n"
        "    19:00 英会話教室\n2026-12-31 Thu\n    年末年始休暇\n2027-01-01 Fri 元日\n"
        "    年末年始休暇\n2027-01-02 Sat\n    年末年始休暇\n2027-01-03 Sun\n    年末年始休暇\n"
        "2027-01-04 Mon\n    09:00 週次定例\n2027-01-06 Wed\n    19:00 英会話教室\n"
        "2027-01-11 Mon 成人の日\n    13:00 週次定例（午後に変更）\n2027-01-12 Tue\n"
        "    18:00 町内会\n2027-01-13 Wed\n    19:00 英会話教室\n");
}

namespace {

// A schedule file's lines in UTF-8 without their padding, and how many there are.
std::vector<std::string> utf8_lines(const std::string& path) {
    const std::string bytes = read_file(path);
    std::vector<std::string> lines;
    for (std::size_t at = 0; at + 80 <= bytes.size(); at += 80) {
        std::string line = pc98::sjis_to_utf8(bytes.substr(at, 78));
        line.erase(line.find_last_not_of(' ') + 1);
        lines.push_back(line);
    }
    return lines;
}

// Each of iCloud's, Outlook's and Thunderbird's calendars and of iCloud's reminders: every
// item in the file that can hold it, on each of its days, and the summary naming what was
// skipped and what the schedule holds not.
TEST(CalendarImport, EveryItemOfThePhonesAndProgramsExportsLandsWhereItCanBeHeld) {
    struct Case {
        const char* fixture;
        const char* summary;
        std::vector<std::string> schedule, personal, plans;
        std::size_t schedule_lines;
    };
    const Case cases[] = {
        {"icloud.ics",
         "162 added, 0 already present, 0 characters without a Shift-JIS form written as 〓, "
         "0 refused, dropped: 1 LOCATION, 1 URL, 1 VALARM\n",
         // Weekly yoga from tomorrow, laid out to three years ahead; the anniversary, which
         // begins next month, on its days; the rent, monthly since before today.
         {"2026/12/22 19:00 ヨガ", "2026/12/26 22:00 夜の電話", "2026/12/29 19:00 ヨガ",
          "2027/01/05 19:00 ヨガ", "2027/01/07 結婚記念日"},
         {"M/10 家賃振込"},
         {},
         161},
        {"icloud-reminders.ics",
         "2 added, 0 already present, 0 characters without a Shift-JIS form written as 〓, 0 "
         "refused, 1 skipped (1 completed), dropped: 1 PRIORITY\n",
         {},
         {},
         // The reminder without a due date among the plans of the month it was made in.
         {"2026/12牛乳を買う", "2026/12年賀状を出す"},
         0},
        {"outlook.ics",
         "3 added, 0 already present, 0 characters without a Shift-JIS form written as 〓, 0 "
         "refused, dropped: 2 CLASS, 1 DESCRIPTION, 1 LOCATION, 1 PRIORITY\n",
         // 17:00 in Seattle is 10:00 the next day in Tokyo.
         {"2026/12/22 10:00 Call with Seattle office", "2026/12/22 14:00 支社訪問",
          "2026/12/25 終日：棚卸し"},
         {},
         {},
         3},
        {"thunderbird.ics",
         "2 added, 0 already present, 0 characters without a Shift-JIS form written as 〓, 0 "
         "refused, dropped: 1 CATEGORIES, 1 DESCRIPTION, 1 VALARM\n",
         {"2026/12/30 16:45 歯医者"},
         {},
         {"2027/03確定申告の書類"},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        const std::string home = temp_home();
        const ShellRun r =
            shell_run(manager(home, "--import-ics " ZK_SOURCE_DIR "/tests/fixtures/exchange/" +
                                        std::string(c.fixture)));
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(r.output, "zkmanag: " + std::string(c.summary));
        const std::vector<std::string> schedule = utf8_lines(home + "/ZKM_SCHE.DAT");
        EXPECT_EQ(schedule.size(), c.schedule_lines);
        EXPECT_EQ(
            std::vector<std::string>(
                schedule.begin(), schedule.begin() + std::min(schedule.size(), c.schedule.size())),
            c.schedule);
        EXPECT_EQ(utf8_lines(home + "/ZKM_PEVT.DAT"), c.personal);
        EXPECT_EQ(utf8_lines(home + "/ZKM_PLAN.DAT"), c.plans);
    }
}

}  // namespace
