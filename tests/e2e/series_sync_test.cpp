// --sync-vdir with items that are no one line here: a series without an end gains the days
// that come into the schedule's window and keeps a day removed here out, and a calendar
// imported here reaches the folder as the files it came as.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "encoding.h"
#include "programs.h"
#include "support/shell_run.h"

namespace {

// One sync of home with folder at 10:00 on today. Calls with the same home share its state folder,
// so a later call continues from what an earlier one recorded.
ShellRun sync(const std::string& home, const std::string& folder,
              const std::string& today = "2026-12-21") {
    std::vector<std::string> env = manager_env(home);
    // The prefix includes the equals sign, so FAKETIME_DONT_FAKE_MONOTONIC keeps its value.
    for (std::string& variable : env)
        if (variable.starts_with("FAKETIME=")) variable = "FAKETIME=@" + today + " 10:00:00";
    // libfaketime reads the time as local, so the zone is fixed for the date not to depend on the
    // machine.
    env.push_back("TZ=Asia/Tokyo");
    return shell_run(shell_command(env, "zkmanag", "--sync-vdir " + folder));
}

// The days of the schedule file, as "YYYY/MM/DD".
std::vector<std::string> days(const std::string& home) {
    const std::string bytes = read_file(home + "/ZKM_SCHE.DAT");
    std::vector<std::string> found;
    // Each step is one line of 78 bytes and CR LF; a tail shorter than 80 bytes is left out. A day
    // with two entries is listed twice.
    for (std::size_t at = 0; at + 80 <= bytes.size(); at += 80)
        found.push_back(bytes.substr(at, 10));
    return found;
}

bool holds(const std::vector<std::string>& list, const std::string& day) {
    return std::find(list.begin(), list.end(), day) != list.end();
}

TEST(SeriesSync, ASeriesGainsTheDaysThatComeIntoTheWindowAndADayRemovedStaysOut) {
    const std::string home = temp_home(), folder = temp_home();
    // Every other Monday from 5 January 2026, without an end.
    const std::string series =
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//t//t//EN\r\nBEGIN:VEVENT\r\nUID:fortnight\r\n"
        "DTSTAMP:20251201T000000Z\r\nDTSTART;VALUE=DATE:20260105\r\nRRULE:FREQ=WEEKLY;INTERVAL="
        "2\r\n"
        "SUMMARY:Recycling\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    write_file(folder + "/fortnight.ics", series);
    ShellRun r = sync(home, folder);
    ASSERT_EQ(r.status, 0) << r.output;
    // The series counts as one item, however many days it is laid out on.
    EXPECT_NE(r.output.find("here 1 added"), std::string::npos) << r.output;
    std::vector<std::string> laid = days(home);
    ASSERT_FALSE(laid.empty());
    EXPECT_EQ(laid.front(), "2026/01/05");
    // 103 steps of 14 days lead from 5 January 2026 to 17 December 2029. The next, 31 December,
    // lies past 21 December 2029.
    EXPECT_EQ(laid.back(), "2029/12/17") << "three years ahead of 21 December 2026";

    std::string bytes = read_file(home + "/ZKM_SCHE.DAT");
    // 26 steps of 14 days after the start, so a day of the series. Its date opens the line, so
    // erasing 80 bytes from there takes out the whole entry with its CR LF.
    const std::size_t removed = bytes.find("2027/01/04");
    ASSERT_NE(removed, std::string::npos);
    write_file(home + "/ZKM_SCHE.DAT", bytes.erase(removed, 80));
    r = sync(home, folder);
    ASSERT_EQ(r.status, 0) << r.output;
    // Removing one day changes the series' file in the folder and does not remove the item.
    EXPECT_NE(r.output.find("there 0 added, 1 changed, 0 removed"), std::string::npos) << r.output;
    const std::string file = read_file(folder + "/fortnight.ics");
    // The new EXDATE stands between the rule and the summary, and both of these are as they were.
    EXPECT_NE(file.find("RRULE:FREQ=WEEKLY;INTERVAL=2\r\nEXDATE;VALUE=DATE:20270104\r\n"
                        "SUMMARY:Recycling\r\n"),
              std::string::npos)
        << file;

    // A year later the window reaches 2030; the removed day stays out.
    r = sync(home, folder, "2027-12-21");
    ASSERT_EQ(r.status, 0) << r.output;
    // The days gained are laid out in the home only: the rule without an end covers them already,
    // so the folder's file needs no change.
    EXPECT_NE(r.output.find("there 0 added, 0 changed, 0 removed"), std::string::npos) << r.output;
    laid = days(home);
    EXPECT_EQ(laid.back(), "2030/12/16");
    // Ten days past the first window and inside this one, while the next date, 30 December 2030,
    // is still outside.
    EXPECT_TRUE(holds(laid, "2029/12/31"));
    EXPECT_FALSE(holds(laid, "2027/01/04"));
    EXPECT_EQ(read_file(folder + "/fortnight.ics"), file);
}

TEST(SeriesSync, ACalendarImportedHereReachesTheFolderAsItCame) {
    // The test does not make the zk folder itself; the listing below would throw if the sync had
    // not made it.
    const std::string home = temp_home(), folder = temp_home() + "/zk";
    // The same home gives the import the state folder that sync() uses afterwards.
    std::vector<std::string> env = manager_env(home);
    env.push_back("TZ=Asia/Tokyo");
    const std::string fixture = ZK_SOURCE_DIR "/tests/fixtures/exchange/icloud.ics";
    ASSERT_EQ(shell_run(shell_command(env, "zkmanag", "--import-ics " + fixture)).status, 0);
    ShellRun r = sync(home, folder);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("there 4 added, 0 changed, 0 removed"), std::string::npos) << r.output;
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename());
    // A directory is listed in no fixed order.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"A1B2C3D4-0001-4000-8000-ICLOUD000001.ics",
                                               "A1B2C3D4-0002-4000-8000-ICLOUD000002.ics",
                                               "A1B2C3D4-0003-4000-8000-ICLOUD000003.ics",
                                               "A1B2C3D4-0004-4000-8000-ICLOUD000004.ics"}));
    // Each event's lines as the calendar gave them, the alarm and the place too.
    const std::string original = read_file(fixture);
    // The last character, uid[11], is the event's number and picks the matching group of its UID:
    // ICLOUD000004 belongs to A1B2C3D4-0004.
    for (const char* uid : {"ICLOUD000001", "ICLOUD000004"}) {
        SCOPED_TRACE(uid);
        const std::size_t end =
            original.find(std::string("UID:A1B2C3D4-") + (uid[11] == '1' ? "0001" : "0004"));
        // The UID stands inside its event, so the search goes back from it to the nearest
        // BEGIN:VEVENT and then forward to END:VEVENT. The text between must occur in the file as
        // one unbroken piece, so a reordered, refolded or missing line fails the test, while the
        // lines around the event may differ.
        const std::size_t from = original.rfind("BEGIN:VEVENT", end);
        const std::string event = original.substr(from, original.find("END:VEVENT", end) - from);
        const std::string file = read_file(folder + "/A1B2C3D4-000" + std::string(1, uid[11]) +
                                           "-4000-8000-" + uid + ".ics");
        EXPECT_NE(file.find(event), std::string::npos) << file;
    }
    // A second run must find both sides equal, which shows that the first recorded the four items
    // it wrote.
    r = sync(home, folder);
    EXPECT_NE(r.output.find("here 0 added, 0 changed, 0 removed; there 0 added, 0 changed, 0 "
                            "removed"),
              std::string::npos)
        << r.output;
}

}  // namespace
