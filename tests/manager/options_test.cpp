/*
 * Runs argument lists through parse_command_line and reads the outcome back from the shared mode
 * state and configuration. Both are reset before each test, because a switch set by one test would
 * otherwise still be set in the next. Table cases cover the start mode and search text, and
 * separate tests cover the switches and the menu path.
 */
#include "options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config.h"
#include "mode_state.h"
#include "sjis.h"

namespace {

void parse(std::vector<std::string> args) {
    // The program name takes index 0. It must go in before the pointers are collected, since
    // inserting moves the strings, and the pointers are good only until this function returns.
    args.insert(args.begin(), "zkmanag-main");
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    parse_command_line(static_cast<int>(argv.size()), argv.data());
}

class OptionsTest : public testing::Test {
  protected:
    void SetUp() override {
        mode_state_reset();
        config_reset();
    }
};

struct StartCase {
    const char* name;
    std::vector<std::string> args;
    int start_mode;
    const char* search_text;
};

class StartModeTest : public OptionsTest, public testing::WithParamInterface<StartCase> {};

TEST_P(StartModeTest, SetsTheStartMode) {
    parse(GetParam().args);
    EXPECT_EQ(mode_state().start_mode, GetParam().start_mode);
    EXPECT_STREQ(mode_state().search_text, GetParam().search_text);
}

// 17 single bytes and one double-byte character make 19. A cut at 18 would leave half the
// character, so the expected text stops at 17.
const std::string kKanjiAtTheCut = std::string(17, 'a') + sj("漢");

// The second character of an argument selects the mode, in either case. A lone T therefore selects
// nothing: it stands in the first position and no letter follows it.
INSTANTIATE_TEST_SUITE_P(
    Arguments, StartModeTest,
    testing::Values(
        StartCase{"FirstOfTwoWins", {"/T", "/W"}, kModeToday, ""},
        StartCase{"FirstOfTwoWinsTheOtherWay", {"/w", "/t"}, kModeWeekly, ""},
        StartCase{"FirstCharacterNotLookedAt", {"-t"}, kModeToday, ""},
        StartCase{"LowerCaseSwitchUpperLetter", {"xT"}, kModeToday, ""},
        StartCase{"Monthly", {"/O"}, kModeMonthly, ""}, StartCase{"Plan", {"/p"}, kModePlan, ""},
        StartCase{
            "SearchCutTo18", {"/Sabcdefghijklmnopqrstuvwxyz"}, kModeSearch, "abcdefghijklmnopqr"},
        StartCase{"SearchKeepsWholeCharacters",
                  {"/S" + kKanjiAtTheCut},
                  kModeSearch,
                  "aaaaaaaaaaaaaaaaa"},
        StartCase{"OthersIgnored", {"/Z", "/", "", "T"}, 0, ""}),
    [](const testing::TestParamInfo<StartCase>& p) { return p.param.name; });

TEST_F(OptionsTest, SwitchesAndTheMenuPath) {
    // Two /M arguments are given and the first path is the one kept. /M sets no start mode, which
    // is why start_mode is still 0; the monthly view is /O.
    parse({"/@", "/g", "/[", "/M/tmp/menu.dat", "/Mother.dat"});
    const ModeState& m = mode_state();
    EXPECT_TRUE(m.handover);
    EXPECT_TRUE(m.keep_lines);
    EXPECT_TRUE(config().flat_frames);
    EXPECT_EQ(config().back, (Rgb{0, 0, 0}));
    EXPECT_TRUE(m.menu_path_given);
    EXPECT_EQ(m.menu_path, "/tmp/menu.dat");
    EXPECT_EQ(m.start_mode, 0);
}

// Paths are limited only by the system: a long /M path is kept whole, never cut.
TEST_F(OptionsTest, AMenuPathOfAnyLengthIsKeptWhole) {
    const std::string path = "/" + std::string(300, 'd') + "/ZKMENU.DAT";
    parse({"/M" + path});
    EXPECT_TRUE(mode_state().menu_path_given);
    EXPECT_EQ(mode_state().menu_path, path);
}

}  // namespace
