// The schedule as iCalendar, from a shell: what khal and python3-icalendar make of an export,
// what an import makes of the files Google Calendar, Apple Calendar and Thunderbird write, and
// a round trip that gives the schedule files back byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "programs.h"
#include "support/shell_run.h"
#include "term_session.h"

namespace {

// The manager's environment (today is 21 December 2026) and Japan's time zone, as words for
// env(1).
std::string manager(const std::string& home, const std::string& options,
                    const std::string& faked = "@2026-12-21 10:00:00") {
    std::string command = "env TZ=Asia/Tokyo";
    for (std::string variable : manager_env(home)) {
        if (variable.starts_with("FAKETIME=")) variable = "FAKETIME=" + faked;
        command += " '" + variable + "'";
    }
    return command + " " + bin_path("zkmanag") + " " + options + " </dev/null 2>&1";
}

// A home with an entry of every kind, its files in the order the manager keeps them.
std::string filled_home() {
    const std::string home = temp_home();
    write_file(home + "/ZKM_SCHE.DAT", schedule_line("2026/12/05 dentist") +
                                           schedule_line("2026/12/21 \x8e\x95\x88\xe3\x8e\xd2") +
                                           schedule_line("2026/12/24 party; room 5"));
    write_file(home + "/ZKM_PEVT.DAT", schedule_line("M/25 rent") + schedule_line("MON gym"));
    write_file(home + "/ZKM_PLAN.DAT", schedule_line("2026/12report due"));
    write_file(home + "/ZKM_EVET.DAT", "12/24 Xmas eve ;a comment\r\n");
    return home;
}

// khal reading the folder through a configuration of its own, one line per event.
ShellRun khal_list(const std::string& vdir) {
    const std::string dir = temp_home();
    write_file(dir + "/khal.conf", "[calendars]\n[[zk]]\npath = " + vdir +
                                       "\n[sqlite]\npath = " + dir +
                                       "/khal.db\n[locale]\ntimeformat = %H:%M\n"
                                       "dateformat = %Y-%m-%d\nlongdateformat = %Y-%m-%d\n"
                                       "datetimeformat = %Y-%m-%d %H:%M\n"
                                       "longdatetimeformat = %Y-%m-%d %H:%M\n");
    return shell_run("TZ=Asia/Tokyo khal -c " + dir +
                     "/khal.conf list --format '{start-date} {title}' --day-format '' "
                     "2026-12-01 30d 2>&1 | grep -v '^$'");
}

// python3-icalendar parsing every file given: per component its kind, UID, DTSTAMP, start or
// due date, rule and summary; it fails on anything it cannot read.
ShellRun icalendar_components(const std::string& files) {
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

    const std::string expected =
        "VEVENT 2026-01-05 FREQ=WEEKLY;BYDAY=MO gym\n"
        "VEVENT 2026-01-25 FREQ=MONTHLY;BYMONTHDAY=25 rent\n"
        "VEVENT 2026-12-05 - dentist\n"
        "VEVENT 2026-12-21 - 歯医者\n"
        "VEVENT 2026-12-24 - party; room 5\n"
        "VEVENT 2026-12-24 FREQ=YEARLY Xmas eve\n"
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
}

TEST(CalendarExport, TheUidsStayFromOneExportToTheNextAndStandardOutputTakesTheCalendar) {
    const std::string home = filled_home();
    const std::string uids = " | tr -d '\\r' | grep -E '^(UID|DTSTAMP):' | sort";
    const ShellRun first = shell_run(manager(home, "--export-ics -") + uids);
    const ShellRun later =
        shell_run(manager(home, "--export-ics -", "@2027-01-02 08:00:00") + uids);
    ASSERT_EQ(first.status, 0);
    EXPECT_NE(first.output.find("DTSTAMP:20261221T010000Z"), std::string::npos) << first.output;
    EXPECT_NE(later.output.find("DTSTAMP:20270101T230000Z"), std::string::npos) << later.output;
    auto only_uids = [](const std::string& lines) {
        std::string kept;
        for (std::size_t at = 0; (at = lines.find("UID:", at)) != std::string::npos; ++at)
            kept += lines.substr(at, lines.find('\n', at) - at + 1);
        return kept;
    };
    EXPECT_EQ(only_uids(first.output), only_uids(later.output));
    EXPECT_EQ(std::count(first.output.begin(), first.output.end(), '\n'), 14);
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
        EXPECT_EQ(imported.output,
                  "zkmanag: 6 added, 0 already present, 0 characters without a Shift-JIS form "
                  "written as 〓, 0 refused, 1 events of an event file left to that file\n");
        for (const char* file : {"/ZKM_SCHE.DAT", "/ZKM_PEVT.DAT", "/ZKM_PLAN.DAT"})
            EXPECT_EQ(read_file(fresh + file), read_file(home + file)) << file;
        // Once more: everything is there already and no file changes.
        const ShellRun again = shell_run(manager(fresh, "--import-ics " + out + source));
        EXPECT_EQ(again.output.rfind("zkmanag: 0 added, 6 already present", 0), 0u) << again.output;
        EXPECT_EQ(read_file(fresh + "/ZKM_SCHE.DAT"), read_file(home + "/ZKM_SCHE.DAT"));
    }
}

}  // namespace
