// What an import took from a phone's or another program's files goes back whole: an export
// writes each item as it came, under its own UID, with only the edits made here carried into
// it (a day of a series as its override, a removed day as an EXDATE), and leaves out what was
// removed here. Read back with python3-icalendar, khal and khard.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "encoding.h"
#include "programs.h"
#include "support/shell_run.h"
#include "term_session.h"

namespace {

namespace fs = std::filesystem;

std::string fixture(const char* name) {
    return std::string(ZK_SOURCE_DIR) + "/tests/fixtures/exchange/" + name;
}

std::string manager(const std::string& home, const std::string& options) {
    std::vector<std::string> env = manager_env(home);
    env.push_back("TZ=Asia/Tokyo");
    return shell_command(env, "zkmanag", options);
}

std::string book(const std::string& home, const std::string& options) {
    return shell_command(address_env(home), "zkmadd", options);
}

// The file with the line that begins with start (UTF-8) replaced by the line of text, or
// taken out for an empty text.
void edit_lines(const std::string& path, const std::string& start, const std::string& text) {
    const std::string bytes = read_file(path);
    const std::string key = pc98::utf8_to_sjis(start);
    std::string out;
    for (std::size_t at = 0; at + 80 <= bytes.size(); at += 80) {
        const std::string line = bytes.substr(at, 80);
        if (line.compare(0, key.size(), key) != 0)
            out += line;
        else if (!text.empty())
            out += schedule_line(pc98::utf8_to_sjis(text));
    }
    write_file(path, out);
}

std::size_t kept_originals(const std::string& home) {
    const fs::path store = state_home(home) + "/zk/items";
    if (!fs::exists(store)) return 0;
    std::size_t count = 0;
    for (const auto& entry : fs::recursive_directory_iterator(store))
        count += entry.is_regular_file() ? 1 : 0;
    return count;
}

// Per component of the folder's files: its UID, RECURRENCE-ID, start, EXDATEs, summary and
// whether it has its alarm.
ShellRun components(const std::string& folder) {
    const std::string script =
        "import sys, glob, icalendar\n"
        "for name in sorted(glob.glob(sys.argv[1] + '/*.ics')):\n"
        "    cal = icalendar.Calendar.from_ical(open(name, 'rb').read())\n"
        "    for c in cal.walk('VEVENT'):\n"
        "        ex = c.get('EXDATE')\n"
        "        ex = [d.dt for e in (ex if isinstance(ex, list) else [ex]) for d in e.dts] if ex "
        "else []\n"
        "        rid = c.get('RECURRENCE-ID')\n"
        "        print(str(c['UID'])[-6:], rid.dt if rid else '-', c.decoded('DTSTART'), ex,\n"
        "              c['SUMMARY'], 'alarm' if c.walk('VALARM') else '')\n";
    write_file(folder + ".py", script);
    return shell_run("/usr/bin/python3 " + folder + ".py " + folder + " 2>&1");
}

TEST(Originals, AnImportedCalendarGoesBackWholeWithTheEditsMadeHere) {
    const std::string home = temp_home();
    const std::string folder = home + "/vdir";
    ASSERT_EQ(shell_run(manager(home, "--export-ics " + home + "/none.ics")).status, 0);
    EXPECT_FALSE(fs::exists(state_home(home) + "/zk/items")) << "an export made the store";
    const ShellRun imported = shell_run(manager(home, "--import-ics " + fixture("icloud.ics")));
    ASSERT_EQ(imported.status, 0) << imported.output;
    EXPECT_EQ(kept_originals(home), 4u);
    ASSERT_EQ(shell_run(manager(home, "--export-vdir " + folder)).status, 0);
    // An item no edit touched is its component as the file gave it, under its UID.
    const std::string original = read_file(fixture("icloud.ics"));
    const std::string call = read_file(folder + "/A1B2C3D4-0004-4000-8000-ICLOUD000004.ics");
    const std::size_t from = original.find("BEGIN:VEVENT", original.find("ICLOUD000003"));
    const std::string event = original.substr(from, original.find("END:VEVENT", from) - from);
    EXPECT_NE(call.find(event), std::string::npos) << call;

    // One evening of the weekly yoga (which starts tomorrow, so it is laid out on its days)
    // half an hour later and renamed, the monthly rent renamed, one anniversary removed and
    // one edited, the evening call removed.
    edit_lines(home + "/ZKM_SCHE.DAT", "2027/01/05 19:00", "2027/01/05 19:30 ヨガ教室");
    edit_lines(home + "/ZKM_PEVT.DAT", "M/10", "M/10 家賃の振込");
    edit_lines(home + "/ZKM_SCHE.DAT", "2028/01/07", "");
    edit_lines(home + "/ZKM_SCHE.DAT", "2029/01/07", "2029/01/07 結婚記念日 ディナー");
    edit_lines(home + "/ZKM_SCHE.DAT", "2026/12/26", "");
    const ShellRun exported = shell_run(manager(home, "--export-vdir " + folder));
    ASSERT_EQ(exported.status, 0) << exported.output;
    EXPECT_EQ(components(folder).output,
              "000001 - 2026-12-22 19:00:00+09:00 [] ヨガ alarm\n"
              "000001 2027-01-05 19:00:00+09:00 2027-01-05 19:30:00+09:00 [] ヨガ教室 alarm\n"
              "000002 - 2026-12-10 [] 家賃の振込 \n"
              "000003 - 2027-01-07 [datetime.date(2028, 1, 7)] 結婚記念日 \n"
              "000003 2029-01-07 2029-01-07 [] 結婚記念日 ディナー \n");
    write_file(home + "/khal.conf",
               "[calendars]\n[[zk]]\npath = " + folder + "\n[sqlite]\npath = " + home +
                   "/khal.db\n[locale]\ndateformat = %Y-%m-%d\nlongdateformat = %Y-%m-%d\n"
                   "datetimeformat = %Y-%m-%d %H:%M\nlongdatetimeformat = %Y-%m-%d %H:%M\n");
    const ShellRun khal = shell_run("TZ=Asia/Tokyo khal -c " + home +
                                    "/khal.conf list --format '{start-date} {title}' "
                                    "--day-format '' 2028-01-01 800d 2>&1 | grep 結婚");
    // 2028 removed, 2029 edited, and the years beyond the window the schedule holds as before.
    EXPECT_EQ(khal.output, "2029-01-07 結婚記念日 ディナー\n2030-01-07 結婚記念日\n");
    // The removed call's original is forgotten at the next import.
    write_file(home + "/one.ics",
               "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:one\r\n"
               "DTSTART;VALUE=DATE:20270110\r\nSUMMARY:one\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
    ASSERT_EQ(shell_run(manager(home, "--import-ics " + home + "/one.ics")).status, 0);
    EXPECT_EQ(kept_originals(home), 4u) << "the call's went, the new event's came";
}

TEST(Originals, AnImportedCardGoesBackWholeWithTheEditsMadeHere) {
    const std::string home = temp_home();
    const std::string folder = home + "/cards";
    const ShellRun imported = shell_run(book(home, "--import-vcf " + fixture("apple.vcf")));
    ASSERT_EQ(imported.status, 0) << imported.output;
    EXPECT_NE(imported.output.find("dropped: 1 BDAY, 1 EMAIL, 1 ORG, 1 PHOTO"), std::string::npos)
        << imported.output;
    ASSERT_EQ(shell_run(book(home, "--import-vcf " + fixture("google.vcf"))).status, 0);
    std::string bytes = read_file(home + "/ZKMADD.DAT");
    const std::size_t tel = bytes.find("06-2222-3333");
    ASSERT_NE(tel, std::string::npos);
    bytes.replace(tel, 12, "06-2222-4444");
    write_file(home + "/ZKMADD.DAT", bytes);

    ASSERT_EQ(shell_run(book(home, "--export-vdir " + folder)).status, 0);
    std::string expected = read_file(fixture("apple.vcf"));
    expected.replace(expected.find("06-2222-3333"), 12, "06-2222-4444");
    EXPECT_EQ(read_file(folder + "/apple-uid-0001.vcf"), expected);
    // The Google cards, without UIDs, come back as they came too; khard reads every card
    // with its family name where the card had it.
    const ShellRun khard = shell_run(
        "dir=" + home +
        "; printf '[addressbooks]\\n[[zk]]\\npath = %s\\n[general]\\n"
        "default_action = list\\n[contact table]\\ndisplay = last_name\\n' " +
        folder +
        " > $dir/khard.conf; khard -c $dir/khard.conf list --parsable 2>&1 | cut -f2 | sort");
    EXPECT_EQ(khard.output, "Smith, John\n佐藤, 花子\n山田, 太郎\n");
    ASSERT_EQ(shell_run(book(home, "--export-vcf " + home + "/all.vcf")).status, 0);
    EXPECT_NE(read_file(home + "/all.vcf").find("EMAIL;TYPE=INTERNET;TYPE=WORK:t.yamada@corp"),
              std::string::npos);

    // A card removed here leaves the folder at the next export.
    bytes = read_file(home + "/ZKMADD.DAT");
    const std::size_t record = bytes.rfind(";---", bytes.find("06-2222-4444"));
    const std::size_t next = bytes.find(";---", record + 1);
    bytes.erase(record, (next == std::string::npos ? bytes.rfind(kAddressEnd) : next) - record);
    write_file(home + "/ZKMADD.DAT", bytes);
    ASSERT_EQ(shell_run(book(home, "--export-vdir " + folder)).status, 0);
    EXPECT_FALSE(fs::exists(folder + "/apple-uid-0001.vcf"));
}

// A card deleted on screen takes its original with it when the book is written.
TEST(Originals, ACardDeletedOnScreenLeavesTheStore) {
    const std::string home = temp_home();
    ASSERT_EQ(shell_run(book(home, "--import-vcf " + fixture("google.vcf"))).status, 0);
    ASSERT_EQ(kept_originals(home), 2u);
    TermSession t({bin_path("zkmadd")}, address_env(home));
    ASSERT_TRUE(t.wait_until([&] { return t.screen_contains("DA:  1/  2"); })) << t.row(14);
    t.settle();
    t.send("d");
    t.settle();
    t.send("y");
    ASSERT_TRUE(t.wait_until([&] { return t.screen_contains("/  1"); })) << t.row(14);
    t.settle();
    t.send("q");
    ASSERT_TRUE(t.wait_until([&] { return t.screen_contains("データーを書き込みます"); }));
    t.settle();
    t.send("y");
    EXPECT_EQ(t.wait_exit(), 0);
    EXPECT_EQ(kept_originals(home), 1u);
}

// An entry deleted on screen takes its event's original with it when the manager writes.
TEST(Originals, AnEntryDeletedOnScreenLeavesTheStore) {
    const std::string home = temp_home();
    write_file(home + "/in.ics",
               "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:phone-7\r\n"
               "DTSTART;VALUE=DATE:20261221\r\nSUMMARY:dentist\r\nLOCATION:Ginza\r\n"
               "END:VEVENT\r\nEND:VCALENDAR\r\n");
    ASSERT_EQ(shell_run(manager(home, "--import-ics " + home + "/in.ics")).status, 0);
    ASSERT_EQ(kept_originals(home), 1u);
    TermSession t = start_manager(home, "/T");
    ASSERT_TRUE(t.wait_until([&] { return t.row(4).find("dentist") != std::string::npos; }))
        << t.row(4);
    t.settle();
    t.send("d");
    ASSERT_TRUE(t.wait_until([&] { return t.screen_contains("Delete Mode"); }));
    t.settle();
    t.send("y");
    ASSERT_TRUE(t.wait_until([&] { return t.row(4).find("dentist") == std::string::npos; }));
    t.settle();
    t.send("q");
    EXPECT_EQ(t.wait_exit(), 0);
    EXPECT_EQ(read_file(home + "/ZKM_SCHE.DAT"), "");
    EXPECT_EQ(kept_originals(home), 0u);
}

}  // namespace
