// The commands the manager leaves with the loader: every launch key of the main menu and of
// Today mode, read back from a loader area, and the quoting of text taken from entries.
#include "launch.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "keys.h"
#include "loader_link.h"
#include "main_menu.h"
#include "manager_screen.h"
#include "sjis.h"
#include "support/loader_area_fixture.h"
#include "support/scratch.h"
#include "support/shell_run.h"
#include "today.h"
#include "txt.h"

namespace manager_test {
namespace {

using Area = LoaderArea;

// The command in the tail, without "/C " and CR; empty when none was left.
std::string command_of(const Area& a) {
    if (a[host::kLoaderTailCount] == 0) return "";
    const std::string tail = loader_tail_text(a);
    EXPECT_EQ(tail.substr(0, 3), "/C ");
    EXPECT_EQ(tail.back(), '\r');
    return tail.substr(3, tail.size() - 4);
}

std::string state_of(const Area& a) {
    const char* block = reinterpret_cast<const char*>(a.data() + 0x1C8);
    return std::string(block, strnlen(block, kStateBlockSize));
}

class LaunchTest : public ManagerScreenTest {
  protected:
    void SetUp() override {
        ManagerScreenTest::SetUp();
        area_ = prepared_loader_area();
        loader_link_set_area(area_.data());
    }
    void TearDown() override {
        loader_link_set_area(nullptr);
        ManagerScreenTest::TearDown();
    }

    void load(const std::string& schedule) {
        write_file("ZKM_SCHE.DAT", schedule);
        load_schedule_files();
    }

    Area area_;
};

enum class View { Menu, Today };

struct KeyCase {
    const char* name;
    View view;
    std::vector<uint16_t> keys;  // the last one launches
    bool flat;
    std::string entry;  // today's entry under the cursor
    std::string command;
    std::string state;  // the state block up to its first zero byte
    bool handover;
};

class LaunchKeyTest : public LaunchTest, public testing::WithParamInterface<KeyCase> {};

// Saturday 5 March 1994 is the date of the fixture.
const char kToday[] = "1199403056";

TEST_P(LaunchKeyTest, LeavesTheCommandAndTheDayWithTheLoader) {
    const KeyCase& k = GetParam();
    load(k.entry.empty() ? "" : schedule_line("1994/03/05", k.entry));
    if (k.flat) set_flat_frames();
    Config& c = config();
    c.has_execute_command = true;
    std::strcpy(c.execute_command, "grep -i ");
    ModeState& m = mode_state();
    m.old_data_mode = true;
    m.handover = !k.handover;
    feed(k.keys);
    if (k.view == View::Menu) {
        m.menu_row = m.last_row = 3;
        m.menu_column = m.last_column = 1;  // Address
        EXPECT_EQ(run_main_menu(), kMenuEnd);
    } else {
        EXPECT_EQ(run_today_mode(), kModeLeave);
        EXPECT_EQ(m.start_mode, kModeToday);
        EXPECT_FALSE(m.old_data_mode);
    }
    EXPECT_EQ(seen_.size(), k.keys.size());
    EXPECT_EQ(area_[host::kLoaderStatus], 2);
    EXPECT_EQ(command_of(area_), k.command);
    EXPECT_EQ(state_of(area_), k.state);
    EXPECT_EQ(m.handover, k.handover);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, LaunchKeyTest,
    testing::Values(
        KeyCase{"MenuZk", View::Menu, {kH}, false, "", "ZK /@", "", true},
        KeyCase{"MenuZkFlat", View::Menu, {kH}, true, "", "ZK /G /@", "", true},
        KeyCase{"MenuAddress", View::Menu, {kA}, false, "", "ZKMADD /[ /@", "", true},
        KeyCase{"MenuAddressItem", View::Menu, {kReturn}, true, "", "ZKMADD /[ /G /@", "", true},
        KeyCase{"MenuDialing", View::Menu, {kD}, false, "", "ZKMADD /[ /T /@", "", true},
        KeyCase{"MenuPager", View::Menu, {kB}, true, "", "ZKMADD /[ /P /G /@", "", true},
        KeyCase{"MenuRara", View::Menu, {kY}, false, "", "RARA /[ /@", "", true},
        KeyCase{"TodayZk", View::Today, {kH}, false, "", "ZK /@", kToday, true},
        KeyCase{"TodayZkFlatNextDay",
                View::Today,
                {kRight, kH},
                true,
                "",
                "ZK /G /@",
                "1199403060",
                true},
        KeyCase{"TodayAddress",
                View::Today,
                {kA},
                false,
                "visit [Tanaka] at 3",
                "ZKMADD /[ /A'Tanaka' /@",
                kToday,
                true},
        KeyCase{"TodayAddressFlat",
                View::Today,
                {kA},
                true,
                "visit [Tanaka]",
                "ZKMADD /[ /A'Tanaka' /G /@",
                kToday,
                true},
        KeyCase{"TodayAddressWithoutBrackets",
                View::Today,
                {kA},
                false,
                "visit Tanaka",
                "ZKMADD /[  /@",
                kToday,
                true},
        // Without "]" the rest of the stored text counts, its blanks too.
        KeyCase{"TodayAddressOpenBracket",
                View::Today,
                {kA},
                false,
                "[Sato",
                "ZKMADD /[ /A'Sato" + std::string(78 - 16, ' ') + "' /@",
                kToday,
                true},
        KeyCase{"TodayTelephone",
                View::Today,
                {kT},
                false,
                "call [03-1234-5678]",
                "ZKMADD /[ /S'03-1234-5678' /@",
                kToday,
                true},
        KeyCase{"TodayTelephoneFlat",
                View::Today,
                {kT},
                true,
                "call [03 1234, 5678]",
                "ZKMADD /[ /S'03 1234, 5678' /G /@",
                kToday,
                true},
        KeyCase{"TodayCommand",
                View::Today,
                {kX},
                false,
                "note [O'Neil & $HOME]",
                "grep -i 'O'\\''Neil & $HOME'",
                kToday,
                false},
        KeyCase{"TodayCommandWithoutBrackets",
                View::Today,
                {kX},
                true,
                "plain",
                "grep -i ",
                kToday,
                false},
        KeyCase{
            "TodayCommandAlone", View::Today, {kZ}, false, "note [x]", "grep -i ", kToday, false}),
    [](const testing::TestParamInfo<KeyCase>& param) { return param.param.name; });

// The command left with the loader, run as the loader runs it: an entry's text that closes
// the quote after a lead byte must reach the program as its argument and run nothing.
TEST_F(LaunchTest, EntryTextWithAQuoteAfterALeadByteRunsNothing) {
    const std::string marker = home_ + "/ran";
    const std::string extract = "\x81'$(touch " + marker + ") #";
    load(schedule_line("1994/03/05", "lunch [" + extract + "]"));
    Config& c = config();
    c.has_execute_command = true;
    std::strcpy(c.execute_command, "printf %s ");
    feed({kX});
    EXPECT_EQ(run_today_mode(), kModeLeave);
    const ShellRun run = shell_run(command_of(area_));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, extract);
    EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST_F(LaunchTest, TelephoneWithoutANumberIsRefusedAndTodayModeStays) {
    load(schedule_line("1994/03/05", "call [Tanaka 03-1234]"));
    config().beeps_on = false;
    feed({kT, kSpace, kQ});
    EXPECT_EQ(run_today_mode(), kModeLeave);
    ASSERT_EQ(seen_.size(), 3u);
    EXPECT_EQ(cells_text(seen_[1].text, 14, 14, 49),
              " Tel number Cannot be Found!! Please Hit anykey..");
    EXPECT_EQ(colour_at(seen_[1].text, 14, 14), kRed);
    EXPECT_EQ(cells_text(seen_[1].text, 14, 12, 14), "Telephone Mode");
    EXPECT_EQ(cells_text(seen_[2].text, 14, 14, 10), cells_text(seen_[0].text, 14, 14, 10));
    EXPECT_EQ(area_[host::kLoaderStatus], 1);
    EXPECT_EQ(command_of(area_), "");
    EXPECT_EQ(mode_state().start_mode, 0);
}

TEST_F(LaunchTest, XAndZDoNothingWithoutAConfiguredCommand) {
    load(schedule_line("1994/03/05", "note [x]"));
    feed({kX, kZ, kQ});
    EXPECT_EQ(run_today_mode(), kModeLeave);
    EXPECT_EQ(seen_.size(), 3u);
    EXPECT_EQ(command_of(area_), "");
}

// A configured editor gets the event file itself; without one the manager's own conversion
// runs $VISUAL, $EDITOR or vi on a UTF-8 copy.
TEST_F(LaunchTest, EditorRunsOnTheEventFileQuoted) {
    for (const char* configured : {"jed", ""}) {
        area_ = prepared_loader_area();
        load_schedule_files();
        std::strcpy(config().editor, configured);
        feed({kE});
        EXPECT_EQ(run_main_menu(), kMenuEnd);
        EXPECT_EQ(command_of(area_), configured[0] ? "jed '" + home_ + "/ZKM_EVET.DAT'"
                                                   : std::string("zkmanag-main --edit-events"));
        EXPECT_EQ(state_of(area_), "");
        release_images();
    }
}

// The loader's command tail holds 127 bytes: a path that does not fit whole is refused and
// the reason shown, never cut to name another file.
TEST_F(LaunchTest, AnEventFilePathTooLongForTheCommandTailIsRefusedAndSaid) {
    const std::string path = home_ + "/" + std::string(130, 'e') + "/ZKM_EVET.DAT";
    EnvOverride events("ZKM_EVE", path.c_str());
    load_schedule_files();
    ASSERT_EQ(file_image(kImageEvent).path, path);
    std::strcpy(config().editor, "vi");
    feed({kE, kSpace});
    EXPECT_EQ(run_main_menu(), kMenuEnd);
    ASSERT_EQ(seen_.size(), 2u);
    EXPECT_EQ(cells_text(seen_[1].text, 14, 12, 30), "Loader Command Tail: 127 Bytes");
    EXPECT_EQ(cells_text(seen_[1].text, 14, 14, 45),
              " Path Too Long for the Command!! Hit anykey..");
    EXPECT_EQ(command_of(area_), "");
}

TEST_F(LaunchTest, PrintFileOffersOnlyTheFilesThereAndAppendsThePathQuoted) {
    load_schedule_files();
    Config& c = config();
    c.has_pr_execute = true;
    std::strcpy(c.pr_execute, "lpr -P x ");
    write_file("WEEKLY.PRN", "sheet");
    EnvOverride history("ZK_HIST", nullptr);
    feed({kO, kLeft, kReturn});
    EXPECT_EQ(run_main_menu(), kMenuEnd);
    ASSERT_EQ(seen_.size(), 3u);
    const pc98::TextVram& shown = seen_[1].text;
    EXPECT_EQ(cells_text(shown, 49, 12, 7), "       ");
    EXPECT_EQ(cells_text(shown, 62, 12, 6), "Weekly");
    EXPECT_TRUE(reversed(shown, 61, 12) && reversed(shown, 70, 12));
    EXPECT_TRUE(reversed(seen_[2].text, 61, 12));  // the left arrow did nothing
    EXPECT_EQ(command_of(area_), "lpr -P x '" + home_ + "/WEEKLY.PRN'");
    EXPECT_STREQ(c.pr_execute, "lpr -P x ");  // the configuration stays as it was read
}

TEST_F(LaunchTest, PrintFileWithNoneThereTellsAndLaunchesNothing) {
    load_schedule_files();
    config().has_pr_execute = true;
    std::strcpy(config().pr_execute, "lpr ");
    feed({kO, kSpace, kQ});
    EXPECT_EQ(run_main_menu(), kMenuEnd);
    ASSERT_EQ(seen_.size(), 3u);
    EXPECT_EQ(cells_text(seen_[1].text, 14, 14, 46),
              " Pr_File Cannot be Found!! Please Hit anykey..");
    EXPECT_EQ(command_of(area_), "");
}

TEST_F(LaunchTest, ApplicationListWrapsAndLaunchesTheChosenCommand) {
    load_schedule_files();
    Config& c = config();
    c.has_application_list = true;
    const char* entries[][2] = {{"Mail", "mutt"}, {"Shell", "bash -l"}, {"Top", "htop"}};
    for (int i = 0; i < 3; ++i) {
        c.applications[i].valid = true;
        std::strcpy(c.applications[i].label, entries[i][0]);
        std::strcpy(c.applications[i].data, entries[i][1]);
    }
    mode_state().handover = true;
    feed({kL, kUp, kUp, kReturn});
    EXPECT_EQ(run_main_menu(), kMenuEnd);
    ASSERT_EQ(seen_.size(), 4u);
    EXPECT_EQ(cells_text(seen_[1].text, 61, 16, 10), "Appli List");
    EXPECT_EQ(cells_text(seen_[1].text, 60, 19, 3), "Top");
    EXPECT_TRUE(reversed(seen_[1].text, 59, 17) && reversed(seen_[1].text, 74, 17));
    EXPECT_TRUE(reversed(seen_[2].text, 59, 19));  // up from the first goes to the last
    EXPECT_FALSE(reversed(seen_[2].text, 59, 17));
    EXPECT_EQ(command_of(area_), "bash -l");
    EXPECT_FALSE(mode_state().handover);
}

TEST_F(LaunchTest, ApplicationListEscapeLaunchesNothingAndTheMenuGoesOn) {
    load_schedule_files();
    config().has_application_list = true;
    config().applications[0].valid = true;
    std::strcpy(config().applications[0].data, "mutt");
    feed({kL, kEsc, kQ});
    EXPECT_EQ(run_main_menu(), kMenuEnd);
    EXPECT_EQ(seen_.size(), 3u);
    EXPECT_EQ(command_of(area_), "");
}

}  // namespace
}  // namespace manager_test
