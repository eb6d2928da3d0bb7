// Old-data mode: the cut-off of the month count, the OLD file and ZKM_SCHE.DAT after the
// end-of-run write, and the month-count dialog.
#include "old_data.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "confirm.h"
#include "keys.h"
#include "main_menu.h"
#include "manager_screen.h"
#include "mode_loop.h"
#include "popup.h"
#include "store.h"
#include "support/files.h"
#include "txt.h"

namespace manager_test {
namespace {

// The key is the date moved back by the months, as zero-padded text, so it can be compared
// character by character with the dates that begin schedule lines.
struct CutoffCase {
    int year, month, day, months;
    const char* key;
};

// Going back 5 months from May 1994 gives month 0, which has to become December 1993. The day is
// carried over unchecked: 31 May less 3 months gives 1994/02/31, no real date, yet as text it
// sorts after 1994/02/28 and before 1994/03/01, so it still divides the months correctly.
TEST(OldDataCutoff, CountsMonthsBackAndKeepsTheDay) {
    for (const CutoffCase& c :
         {CutoffCase{1994, 5, 15, 3, "1994/02/15"}, CutoffCase{1994, 5, 15, 6, "1993/11/15"},
          CutoffCase{1994, 5, 15, 5, "1993/12/15"}, CutoffCase{1994, 5, 15, 0, "1994/05/15"},
          CutoffCase{1994, 5, 31, 3, "1994/02/31"}, CutoffCase{1994, 12, 10, 12, "1993/12/10"},
          CutoffCase{1994, 1, 10, 1, "1993/12/10"}}) {
        char key[16];
        old_data_cutoff_key(c.year, c.month, c.day, c.months, key, sizeof key);
        EXPECT_STREQ(key, c.key) << c.year << "/" << c.month << "/" << c.day << " - " << c.months;
    }
}

// Just a dot after the last slash starts an extension. In /h.d/SCHED the dot belongs to the
// directory, so .OLD is added at the end, while a.b.c loses its last part alone.
TEST(OldDataPath, ReplacesTheExtensionOfTheFileNameOnly) {
    for (const auto& [schedule, old] :
         {std::pair{"/h/ZKM_SCHE.DAT", "/h/ZKM_SCHE.OLD"},
          std::pair{"/h.d/SCHED", "/h.d/SCHED.OLD"}, std::pair{"/h/a.b.c", "/h/a.b.OLD"},
          std::pair{"NAME", "NAME.OLD"}}) {
        char out[32];
        ASSERT_TRUE(old_data_path(schedule, out, sizeof out));
        EXPECT_STREQ(out, old);
    }
    // The result /h/ZKM_SCHE.OLD has 15 characters and needs 16 bytes with its terminator. A
    // buffer of 12 must give false, not a shortened path that would name another file.
    char small[12];
    EXPECT_FALSE(old_data_path("/h/ZKM_SCHE.DAT", small, sizeof small));
}

class OldDataTest : public ManagerScreenTest {
  protected:
    std::string read(const char* name) const { return read_file(home_ + "/" + name); }

    // Entries from 14 February to 1 March 1994 on 15 May 1994; SCH_DELETE 3.
    void prepare() {
        set_date(1994, 5, 15);
        write_file("ZKM_SCHE.DAT", kSchedule);
        write_file("ZKM_PEVT.DAT", schedule_line("M/01", "rent"));
        // Three months back from 15 May is 1994/02/15. The comparison is strict, so 14 February is
        // the one entry to move and the cut-off day itself stays.
        config().sch_delete = 3;
        start_old_data_mode();
        load_schedule_files();
    }

    const std::string kFeb14 = schedule_line("1994/02/14", "dentist");
    const std::string kFeb15 = schedule_line("1994/02/15", "cut-off day stays");
    const std::string kMar01 = schedule_line("1994/03/01", "march");
    // Members are initialised in the order of their declaration, so the three lines joined here
    // must stay declared above this one.
    const std::string kSchedule = kMar01 + kFeb14 + kFeb15;  // sorted when loaded
    const std::string kEarlier = schedule_line("1993/01/01", "moved last year");
};

TEST_F(OldDataTest, MovesTheEntriesBeforeTheCutoffBehindTheOldFile) {
    prepare();
    write_file("ZKM_SCHE.OLD", kEarlier);
    ASSERT_TRUE(mode_state().old_data_mode);
    uint8_t line[kLineSize];
    // A personal event added in memory has no full date to compare with the cut-off; it must reach
    // its own file and not the OLD file.
    make_line("M/02 gym", line);
    append_line(kImagePersonalEvent, line);
    leave_program();  // old-data mode: no question
    EXPECT_EQ(read("ZKM_SCHE.OLD"), kEarlier + kFeb14);
    EXPECT_EQ(read("ZKM_SCHE.DAT"), kFeb15 + kMar01);
    EXPECT_EQ(read("ZKM_PEVT.DAT"), schedule_line("M/01", "rent") + schedule_line("M/02", "gym"));
    EXPECT_FALSE(std::filesystem::exists(home_ + "/ZKM_PLAN.DAT"));

    // A second run on the same day moves nothing more.
    load_schedule_files();
    // The schedule file now begins at the cut-off day. If 14 February were still in it or in
    // memory, the OLD file would receive it twice.
    write_with_old_data();
    EXPECT_EQ(read("ZKM_SCHE.OLD"), kEarlier + kFeb14);
    EXPECT_EQ(read("ZKM_SCHE.DAT"), kFeb15 + kMar01);
}

TEST_F(OldDataTest, AnOldFileInLowerCaseIsAppendedTo) {
    prepare();
    write_file("zkm_sche.old", kEarlier);
    write_with_old_data();
    EXPECT_EQ(read("zkm_sche.old"), kEarlier + kFeb14);
    // The existing file is found whatever the case of its name, and no second one may appear
    // beside it. The check needs a file system that tells upper from lower case.
    EXPECT_FALSE(std::filesystem::exists(home_ + "/ZKM_SCHE.OLD"));
}

TEST_F(OldDataTest, AFailingOldWriteMovesNothingAndLeavesTheScheduleFile) {
    prepare();
    const std::string sorted = kFeb14 + kFeb15 + kMar01;
    // The file is stored in sorted order first, so that the comparison below does not depend on
    // whether it was left alone or written again.
    write_file("ZKM_SCHE.DAT", sorted);
    load_schedule_files();
    // A directory under that name makes opening the file fail even for root, which removed write
    // permission would not.
    std::filesystem::create_directory(home_ + "/ZKM_SCHE.OLD");  // cannot be written
    feed({kSpace});
    write_with_old_data();
    EXPECT_EQ(read("ZKM_SCHE.DAT"), sorted);
    // One screen was recorded because one key was waited for, at the error box.
    ASSERT_EQ(seen_.size(), 1u);
    EXPECT_EQ(colour_at(seen_[0].text, 28, 13), kRed);

    // The entries of the run are still written, all of them.
    uint8_t line[kLineSize];
    make_line("1994/05/15 new", line);
    append_line(kImageSchedule, line);
    feed({kSpace});
    write_with_old_data();
    // 14 February is older than the cut-off but could not be moved, so it has to stay in front
    // here or it would be lost. The directory still blocks the OLD file, hence the second key fed
    // above.
    EXPECT_EQ(read("ZKM_SCHE.DAT"), sorted + schedule_line("1994/05/15", "new"));
}

TEST_F(OldDataTest, MenuKeySwitchesTheModeOnWithTheChosenCount) {
    load_schedule_files();
    // "]", Yes, count 0 -> down to 12 -> up to 1 -> up to 2, RETURN; then Q.
    feed({0x285D, kY, kDown, kUp, kUp, 0x1C0D, kQ});
    EXPECT_EQ(run_main_menu(), kMenuEnd);
    EXPECT_TRUE(mode_state().old_data_mode);
    EXPECT_EQ(mode_state().old_data_months, 2);
    // Each screen is recorded before its key is taken: seen_[2] is the dialog before the first
    // arrow key, and seen_[3] shows what that key did.
    ASSERT_EQ(seen_.size(), 7u);
    EXPECT_EQ(screen_text(34, 11, 8), cells_text(seen_[0].text, 34, 11, 8));  // box closed
    EXPECT_EQ(cells_text(seen_[2].text, 34, 11, 8), "Mode Set");
    // The arrows take two columns each, which brings the text to 29 columns with the count
    // right-aligned at the end.
    EXPECT_EQ(cells_text(seen_[2].text, 26, 13, 29), " Delete Month [↓↑]Key     0");
    EXPECT_EQ(cells_text(seen_[3].text, 26, 13, 29), " Delete Month [↓↑]Key    12");
    // Up from 12 goes to 1 and not to 0, the value the dialog started with.
    EXPECT_EQ(cells_text(seen_[4].text, 26, 13, 29), " Delete Month [↓↑]Key     1");

    // On again: "]" asks whether to stop; No keeps it on and the count can be changed.
    feed({0x285D, 0x2E6E, kDown, kEsc, kQ});
    EXPECT_EQ(run_main_menu(), kMenuEnd);
    EXPECT_FALSE(mode_state().old_data_mode);
    EXPECT_EQ(mode_state().old_data_months, 1);
}

}  // namespace
}  // namespace manager_test
