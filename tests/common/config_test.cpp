// The configuration files: the lookup primitives over bounded blocks, the value rules, the
// list sections and the reading of ZK.DEF and ZKMENU.DAT by both programs.
#include "config.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "support/scratch.h"

namespace fs = std::filesystem;

namespace {

// ---- Primitives over blocks. ----

int value_of(const std::string& data, const char* key, std::string* value, int start = 0) {
    char buffer[kValueSize] = "unchanged";
    const int result =
        find_key(data.c_str(), static_cast<int>(data.size()), start, key, buffer, sizeof buffer);
    *value = buffer;
    return result;
}

struct FindCase {
    const char* data;
    const char* key;
    const char* value;  // nullptr: not found
    int after;
};

class FindKeyTest : public testing::TestWithParam<FindCase> {};

TEST_P(FindKeyTest, ValueAndOffsetAfterIt) {
    const FindCase& c = GetParam();
    std::string value;
    const int after = value_of(c.data, c.key, &value);
    EXPECT_EQ(after, c.after);
    if (c.value) {
        EXPECT_EQ(value, c.value);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, FindKeyTest,
    testing::Values(
        FindCase{"EDITOR:vi\r\nX\r\n", "EDITOR:", "vi", 11},
        FindCase{"  \tEDITOR: v\ti \r\n", "EDITOR:", " vi ", 17},   // tabs dropped, blanks stay
        FindCase{"EDITOR:\x88\tA\r\n", "EDITOR:", "\x88\x41", 12},  // also after a lead byte
        FindCase{"EDITOR:vi;comment\r\n", "EDITOR:", "vi", 10},     // just past the ";"
        FindCase{"A\nEDITOR:vi\nB\n", "EDITOR:", "vi", 12},         // bare LF ends lines
        FindCase{"X\r\nEDITOR:vi", "EDITOR:", "vi", 12},            // value up to the end of data
        FindCase{"EDITOR:\r\n", "EDITOR:", "", 9},
        FindCase{"EDITOR_X:1\r\nEDITOR:2\r\n", "EDITOR", "_X:1", 12},  // the key is a prefix
        FindCase{"editor:vi\r\n", "EDITOR:", nullptr, 0},              // case counts
        FindCase{"X EDITOR:vi\r\n", "EDITOR:", nullptr, 0}, FindCase{"", "EDITOR:", nullptr, 0}));

TEST(FindKey, FirstMatchingLineWinsAndStartSkipsEarlierLines) {
    const std::string data = "K:1\r\nK:2\r\nK:3\r\n";
    std::string value;
    EXPECT_EQ(value_of(data, "K:", &value), 5);
    EXPECT_EQ(value, "1");
    EXPECT_EQ(value_of(data, "K:", &value, 5), 10);
    EXPECT_EQ(value, "2");
    EXPECT_EQ(value_of(data, "K:", &value, 15), 0);
    EXPECT_EQ(value_of(data, "K:", &value, -1), 0);
}

TEST(FindKeyLine, OffsetOfTheLineBeforeItsBlanks) {
    const std::string data = "TOP\r\n  END\r\nEND\r\n";
    const int len = static_cast<int>(data.size());
    EXPECT_EQ(find_key_line(data.c_str(), len, 0, "TOP"), 0);  // first line: 0 as not found
    EXPECT_EQ(find_key_line(data.c_str(), len, 0, "END"), 5);
    EXPECT_EQ(find_key_line(data.c_str(), len, 10, "END"), 12);
    EXPECT_EQ(find_key_line(data.c_str(), len, 0, "NONE"), 0);
}

TEST(Primitives, StayWithinLenAndTheFirstZeroByte) {
    const std::string data = "A:12345\r\nB:6\r\n";
    std::string value;
    char buffer[kValueSize];
    // len 4 ends the data inside the first value; a key beyond len is not seen.
    EXPECT_EQ(find_key(data.c_str(), 4, 0, "A:", buffer, sizeof buffer), 4);
    EXPECT_STREQ(buffer, "12");
    EXPECT_EQ(find_key(data.c_str(), 10, 0, "B:", buffer, sizeof buffer), 0);
    EXPECT_EQ(find_key(data.c_str(), 10, 0, "B:6", buffer, sizeof buffer), 0);  // key cut
    EXPECT_EQ(find_key_line(data.c_str(), 10, 1, "B:"), 0);
    EXPECT_EQ(read_colour(data.c_str(), 3, 9, "A:"), 1);

    const std::string zero("A:1\r\n\0B:2\r\n", 11);
    EXPECT_EQ(find_key(zero.c_str(), 11, 0, "B:", buffer, sizeof buffer), 0);
    EXPECT_EQ(find_key(nullptr, 10, 0, "B:", buffer, sizeof buffer), 0);
}

TEST(Primitives, CutsNeverSplitATwoByteCharacter) {
    // "K:" then 'a' and two-byte characters (82A0h): a buffer of 5 holds "a" and one pair.
    const std::string data = "K:a\x82\xa0\x82\xa0\r\n";
    char small[5];
    EXPECT_EQ(find_key(data.c_str(), static_cast<int>(data.size()), 0, "K:", small, 4), 9);
    EXPECT_STREQ(small, "a\x82\xa0");
    EXPECT_EQ(find_key(data.c_str(), static_cast<int>(data.size()), 0, "K:", small, 3), 9);
    EXPECT_STREQ(small, "a");

    // A 200-byte value: 127 bytes at most, and a pair crossing byte 127 is dropped whole.
    const std::string long_value = "K:a" + std::string(126, '\x82') + "\r\n";
    char value[kValueSize];
    find_key(long_value.c_str(), static_cast<int>(long_value.size()), 0, "K:", value, sizeof value);
    EXPECT_EQ(std::string(value), "a" + std::string(126, '\x82'));
    const std::string odd = "K:" + std::string(200, '\x82');
    find_key(odd.c_str(), static_cast<int>(odd.size()), 0, "K:", value, sizeof value);
    EXPECT_EQ(std::string(value).size(), 126u);
}

TEST(ReadLine, CopiesUpToTheLineEndAndReturnsTheNextLine) {
    const std::string data = "one\r\ntwo\nthree";
    const int len = static_cast<int>(data.size());
    char line[kValueSize];
    EXPECT_EQ(read_line(data.c_str(), len, 0, line, sizeof line), 5);
    EXPECT_STREQ(line, "one");
    EXPECT_EQ(read_line(data.c_str(), len, 5, line, sizeof line), 9);
    EXPECT_STREQ(line, "two");
    EXPECT_EQ(read_line(data.c_str(), len, 9, line, sizeof line), len);
    EXPECT_STREQ(line, "three");
    EXPECT_EQ(read_line(data.c_str(), len, len, line, sizeof line), len);
    EXPECT_STREQ(line, "");

    const std::string tall = std::string(300, 'x') + "\r\nnext\r\n";
    EXPECT_EQ(read_line(tall.c_str(), static_cast<int>(tall.size()), 0, line, sizeof line), 302);
    EXPECT_EQ(std::string(line), std::string(127, 'x'));
    char small[4];
    read_line(tall.c_str(), static_cast<int>(tall.size()), 0, small, sizeof small);
    EXPECT_STREQ(small, "xxx");
}

struct ColourCase {
    const char* line;
    int expected;
};

class ReadColourTest : public testing::TestWithParam<ColourCase> {};

TEST_P(ReadColourTest, ValueOfTheLine) {
    const std::string data = std::string("X:1\r\n") + GetParam().line + "\r\n";
    EXPECT_EQ(read_colour(data.c_str(), static_cast<int>(data.size()), 99, "BACK_COLOR_R"),
              GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Values, ReadColourTest,
    testing::Values(ColourCase{"BACK_COLOR_R\t12", 12}, ColourCase{"BACK_COLOR_R 7", 7},
                    ColourCase{"BACK_COLOR_RA", 10}, ColourCase{"BACK_COLOR_R F", 15},
                    ColourCase{"BACK_COLOR_R 123", 12}, ColourCase{"BACK_COLOR_R1\t2", 12},
                    ColourCase{"BACK_COLOR_R 7x", 7}, ColourCase{"BACK_COLOR_R -5", 0},
                    ColourCase{"BACK_COLOR_R ;9", 0}, ColourCase{"BACK_COLOR_R", 0},
                    ColourCase{"BACK_COLOR_G 3", 99}));

TEST(LoadConfigFile, ReadsAtMostSizeLessOneAndTerminates) {
    const fs::path path = fs::temp_directory_path() / "zk-config-load.def";
    { std::ofstream(path, std::ios::binary) << "ABCDEFGH"; }
    char block[6];
    std::fill(std::begin(block), std::end(block), 'z');
    EXPECT_EQ(load_config_file(path.c_str(), block, sizeof block), 5);
    EXPECT_STREQ(block, "ABCDE");
    { std::ofstream(path, std::ios::binary | std::ios::trunc); }
    EXPECT_EQ(load_config_file(path.c_str(), block, sizeof block), 0);
    EXPECT_STREQ(block, "");
    fs::remove(path);
    EXPECT_EQ(load_config_file(path.c_str(), block, sizeof block), 0);
    EXPECT_EQ(load_config_file(fs::temp_directory_path().c_str(), block, sizeof block), 0);
}

// ---- The readers, on files in a temporary home directory. ----

class ConfigFiles : public testing::Test {
  protected:
    void SetUp() override { config_reset(); }
    void TearDown() override { config_reset(); }

    std::string write(const std::string& name, const std::string& text) {
        const std::string path = (home_ / name).string();
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // ZK.DEF and the command line as the manager's start-up runs them, then ZKMENU.DAT.
    const Config& manager(const std::string& menu, const char* option = nullptr) {
        write("ZKMENU.DAT", menu);
        read_zk_def();
        read_manager_menu(option);
        return config();
    }

    const Config& address(const std::string& menu) {
        write("ZKMENU.DAT", menu);
        read_zk_def();
        read_address_menu();
        return config();
    }

    TempHome temp_{"ZKDEF", "ZKM_DAT"};
    fs::path home_ = temp_.path();
};

TEST_F(ConfigFiles, WithoutFilesEveryDefaultStays) {
    read_zk_def();
    read_manager_menu(nullptr);
    const Config& c = config();
    EXPECT_FALSE(c.zk_def_read);
    EXPECT_FALSE(c.menu_read);
    EXPECT_TRUE(c.beeps_on);
    EXPECT_EQ(c.back, (Rgb{6, 6, 6}));
    EXPECT_EQ(c.menu_back, (Rgb{6, 6, 6}));
    EXPECT_TRUE(c.current_drive);
    EXPECT_FALSE(c.has_application_list);
    EXPECT_EQ(c.title_color, 5);
    EXPECT_EQ(c.holidays[0][0], 0);
    EXPECT_EQ(std::string(menu_file_path()), (home_ / "ZKMENU.DAT").string());
}

struct BeepCase {
    const char* zk_def;
    bool beeps_on;
};

class BeepSwitch : public ConfigFiles, public testing::WithParamInterface<BeepCase> {};

TEST_P(BeepSwitch, OnlyAReadFileWithoutTheLineSilences) {
    write("ZK.DEF", GetParam().zk_def);
    read_zk_def();
    EXPECT_EQ(config().beeps_on, GetParam().beeps_on);
}

INSTANTIATE_TEST_SUITE_P(Lines, BeepSwitch,
                         testing::Values(BeepCase{"  B+ ;beeps\r\n", true},
                                         BeepCase{"BACK_COLOR_R 1\r\nB+", true},
                                         BeepCase{"  b+ ;beeps\r\n", false},
                                         BeepCase{";B+\r\n", false},
                                         BeepCase{"BACK_COLOR_R 1\r\n", false},
                                         BeepCase{"", true}));  // empty: as missing

TEST_F(ConfigFiles, ZkDefColoursAndFlatFrames) {
    write("ZK.DEF", "BACK_COLOR_R 1\r\nBACK_COLOR_G\tC\r\nB+\r\n");
    read_zk_def();
    EXPECT_TRUE(config().zk_def_read);
    EXPECT_EQ(config().back, (Rgb{1, 12, 6}));
    EXPECT_FALSE(config().flat_frames);

    config_reset();
    write("ZK.DEF", "BACK_COLOR_R 1\r\nNT+\r\n");
    read_zk_def();
    EXPECT_TRUE(config().flat_frames);
    EXPECT_EQ(config().back, (Rgb{0, 0, 0}));
}

TEST_F(ConfigFiles, ZkDefFromTheVariableOrALowerCaseHomeFile) {
    write("zk.def", "BACK_COLOR_R 3\r\n");
    read_zk_def();
    EXPECT_EQ(config().back.red, 3);

    config_reset();
    setenv("ZKDEF", write("OTHER.DEF", "BACK_COLOR_R 4\r\n").c_str(), 1);
    read_zk_def();
    EXPECT_EQ(config().back.red, 4);

    // A path longer than 127 bytes is refused, not cut to another name.
    config_reset();
    const std::string deep = (home_ / std::string(130, 'd')).string();
    setenv("ZKDEF", deep.c_str(), 1);
    write(std::string(127 - home_.string().size() - 1, 'd'), "BACK_COLOR_R 5\r\n");
    read_zk_def();
    EXPECT_FALSE(config().zk_def_read);
    EXPECT_EQ(config().back.red, 6);
}

TEST_F(ConfigFiles, MenuPathFromOptionThenVariableThenHome) {
    const std::string option = write("M.DAT", "TITLE_COLOR 1\r\n");
    const std::string variable = write("V.DAT", "TITLE_COLOR 2\r\n");
    write("ZKMENU.DAT", "TITLE_COLOR 3\r\n");
    setenv("ZKM_DAT", variable.c_str(), 1);
    read_manager_menu(option.c_str());
    EXPECT_EQ(config().title_color, 1);
    EXPECT_STREQ(menu_file_path(), option.c_str());

    config_reset();
    read_manager_menu("");
    EXPECT_EQ(config().title_color, 2);

    config_reset();
    unsetenv("ZKM_DAT");
    read_address_menu();
    EXPECT_TRUE(config().menu_read);

    config_reset();
    read_manager_menu(std::string(128, 'm').c_str());
    EXPECT_FALSE(config().menu_read);
    EXPECT_EQ(config().title_color, 5);

    // Only the system limits a path: one of 200 bytes and more is read like any other.
    config_reset();
    const std::string deep =
        write(std::string(90, 'a') + "/" + std::string(90, 'b') + "/M.DAT", "TITLE_COLOR 4\r\n");
    ASSERT_GE(deep.size(), 200u);
    read_manager_menu(deep.c_str());
    EXPECT_EQ(config().title_color, 4);
    EXPECT_EQ(menu_file_path(), deep);
}

TEST_F(ConfigFiles, ManagerKeys) {
    const Config& c = manager(
        "; comment line\r\n"
        "TITLE_COLOR 1\r\nSUNDAY_COLOR 3\r\nEVENT_COLOR A\r\n"
        "TODAY_BLINK:+\r\nTITLE_GR:-\r\n  HOLIDAY_YEAR_CK:-\r\nNUMO_ID:+ ;signature\r\n"
        "OLD_HOLIDAYS:+\r\n"
        "PRINT_FORMAT:PDF\r\n"
        "PR_EXECUTE:  lp\t-r\r\nEDITOR:  vi ;the editor\r\nEXECUTE_COMMAND:\r\n"
        "TIME_COLOR 6");  // no final newline
    EXPECT_TRUE(c.menu_read);
    EXPECT_EQ(c.title_color, 1);
    EXPECT_EQ(c.sunday_color, 3);
    EXPECT_EQ(c.event_color, 10);
    EXPECT_EQ(c.saturday_color, 5);
    EXPECT_EQ(c.time_color, 6);
    EXPECT_TRUE(c.today_blink);
    EXPECT_TRUE(c.title_gr_off);
    EXPECT_TRUE(c.holiday_year_ck_off);
    EXPECT_TRUE(c.old_holidays);
    EXPECT_TRUE(c.numo_id);
    EXPECT_TRUE(c.print_pdf);
    EXPECT_FALSE(c.beep_change);
    EXPECT_TRUE(c.has_pr_execute);
    EXPECT_STREQ(c.pr_execute, "  lp-r");
    EXPECT_STREQ(c.editor, "vi ");
    EXPECT_TRUE(c.has_execute_command);
    EXPECT_STREQ(c.execute_command, "");
}

TEST_F(ConfigFiles, CurrentDriveOnlyWithTheLineOnceTheMenuWasRead) {
    EXPECT_FALSE(manager("TITLE_COLOR 1\r\n").current_drive);
    config_reset();
    EXPECT_TRUE(manager("CURRENT_DRIVE:+\r\n").current_drive);
    config_reset();
    EXPECT_FALSE(address("TIME_COLOR 1\r\n").current_drive);
    config_reset();
    fs::remove(home_ / "ZKMENU.DAT");
    read_address_menu();
    EXPECT_TRUE(config().current_drive);
}

struct SchDeleteCase {
    const char* line;
    int months;
};

class SchDelete : public ConfigFiles, public testing::WithParamInterface<SchDeleteCase> {};

TEST_P(SchDelete, ClampedToTwelveMonths) {
    EXPECT_EQ(manager(GetParam().line).sch_delete, GetParam().months);
}

INSTANTIATE_TEST_SUITE_P(Values, SchDelete,
                         testing::Values(SchDeleteCase{"SCH_DELETE:0\r\n", 0},
                                         SchDeleteCase{"SCH_DELETE:15\r\n", 12},
                                         SchDeleteCase{"SCH_DELETE: 3\r\n", 3},
                                         SchDeleteCase{"SCH_DELETE:A\r\n", 10},
                                         SchDeleteCase{"SCH_DELETE:\r\n", 0}));

TEST_F(ConfigFiles, BackColourTriplesOnlyWithTheSwitch) {
    write("ZK.DEF", "BACK_COLOR_R 1\r\nBACK_COLOR_G 2\r\nBACK_COLOR_B 3\r\nB+\r\n");
    const std::string triples =
        "MENU_BACK_COLOR_R 9\r\nSUB_BACK_COLOR_G 1\r\nLINE_BLACK_COLOR_R 0\r\n"
        "WLINE_WHITE_COLOR_B F\r\n";
    const Config& off = manager(triples);
    EXPECT_FALSE(off.back_color_on);
    EXPECT_EQ(off.menu_back, (Rgb{1, 2, 3}));
    EXPECT_EQ(off.sub_back, (Rgb{7, 7, 7}));
    EXPECT_EQ(off.line_black, (Rgb{2, 2, 2}));

    config_reset();
    const Config& on = manager("BACK_COLOR:+\r\n" + triples);
    EXPECT_EQ(on.menu_back, (Rgb{9, 2, 3}));  // missing components: the ZK.DEF background
    EXPECT_EQ(on.sub_back, (Rgb{6, 1, 6}));
    EXPECT_EQ(on.bar_back, (Rgb{5, 5, 5}));
    EXPECT_EQ(on.line_black, (Rgb{0, 2, 2}));
    EXPECT_EQ(on.wline_white, (Rgb{9, 9, 15}));

    // After "NT+" the menu background starts from black.
    config_reset();
    write("ZK.DEF", "NT+\r\nBACK_COLOR_R 1\r\n");
    EXPECT_EQ(manager("BACK_COLOR:+\r\nMENU_BACK_COLOR_G 4\r\n").menu_back, (Rgb{0, 4, 0}));
}

struct HolidayCase {
    const char* menu;
    int month;
    std::vector<int> days;  // the row's first entries; the others are 0
};

class PersonalHolidays : public ConfigFiles, public testing::WithParamInterface<HolidayCase> {};

TEST_P(PersonalHolidays, RowOfTheMonth) {
    const Config& c = manager(GetParam().menu);
    const std::vector<int>& days = GetParam().days;
    for (int i = 0; i < kHolidaysPerMonth; ++i) {
        const int expected = i < static_cast<int>(days.size()) ? days[i] : 0;
        EXPECT_EQ(c.holidays[GetParam().month - 1][i], expected) << "entry " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Values, PersonalHolidays,
    testing::Values(HolidayCase{"SETHOLIDAY5 3:4:5\r\n", 5, {3, 4, 5}},
                    HolidayCase{"SETHOLIDAY5 3::5\r\n", 5, {3, 5}},
                    HolidayCase{"SETHOLIDAY5 x\r\n", 5, {}},
                    // The January key is a prefix of the October one and finds the line before it.
                    HolidayCase{"SETHOLIDAY10 9:10\r\nSETHOLIDAY1 2\r\n", 1, {0, 10}},
                    HolidayCase{"SETHOLIDAY1 2\r\nSETHOLIDAY10 9:10\r\n", 1, {2}},
                    HolidayCase{"SETHOLIDAY1 2\r\nSETHOLIDAY10 9:10\r\n", 10, {9, 10}},
                    HolidayCase{
                        "SETHOLIDAY12 1:2:3:4:5:6:7:8:9:10:11:12:13:14:15:16:17:18:19:20:21\r\n",
                        12,
                        {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}}));

TEST_F(ConfigFiles, HolidayValueIsCutAtEightyBytes) {
    // "7", 79 bytes of ":" then "12": the number lies beyond the 80 bytes taken.
    const Config& c = manager("SETHOLIDAY2 7" + std::string(79, ':') + "12\r\n");
    EXPECT_EQ(c.holidays[1][0], 7);
    EXPECT_EQ(c.holidays[1][1], 0);
}

TEST_F(ConfigFiles, ApplicationList) {
    std::string menu = "APLLI_LIST_TOP ;programs\r\n";
    menu += std::string(25, 'L') + ";cmd0\r\n";
    menu += "Short\r\n";                           // fits: whole label, no command
    menu += "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123\r\n";  // 30 bytes without ";"
    menu += "\x82\xa0\x82\xa0\x82\xa0\x82\xa0\x82\xa0\x82\xa0\x82\xa0\x82\xa0;k\r\n";
    menu += "e4;c4\r\ne5;" + std::string(60, 'c') + "\r\ne6;c6\r\ne7;c7\r\n";
    menu += "APLLI_LIST_END\r\n";
    const Config& c = manager(menu);
    ASSERT_TRUE(c.has_application_list);
    EXPECT_STREQ(c.applications[0].label, std::string(14, 'L').c_str());
    EXPECT_STREQ(c.applications[0].data, "cmd0");
    EXPECT_STREQ(c.applications[1].label, "Short");
    EXPECT_STREQ(c.applications[1].data, "");
    EXPECT_STREQ(c.applications[2].label, "ABCDEFGHIJKLMN");
    EXPECT_STREQ(c.applications[2].data, "VWXYZ0123");
    EXPECT_STREQ(c.applications[3].label,
                 "\x82\xa0\x82\xa0\x82\xa0\x82\xa0\x82\xa0\x82\xa0\x82\xa0");
    EXPECT_STREQ(c.applications[5].data, std::string(49, 'c').c_str());
    for (const ListEntry& e : c.applications) EXPECT_TRUE(e.valid);
}

TEST_F(ConfigFiles, SectionsWithoutABodyAreAbsent) {
    EXPECT_FALSE(manager("APLLI_LIST_TOP\r\na;b\r\n").has_application_list);
    config_reset();
    EXPECT_FALSE(manager("APLLI_LIST_TOP\r\nAPLLI_LIST_END\r\n").has_application_list);
    config_reset();
    EXPECT_FALSE(manager("a;b\r\nAPLLI_LIST_END\r\nAPLLI_LIST_TOP\r\n").has_application_list);
    config_reset();
    const Config& c = manager("APLLI_LIST_TOP\r\na;b\r\nAPLLI_LIST_END");
    EXPECT_TRUE(c.has_application_list);
    EXPECT_TRUE(c.applications[0].valid);
    EXPECT_FALSE(c.applications[1].valid);
}

TEST_F(ConfigFiles, AddressKeysAndModemCommands) {
    const Config& c = address(
        "TIME_COLOR 2\r\nNTT:-\r\nREDIAL_TIME: 12s\r\nMAS_WAIT:x\r\nMODEM_ATDT:+\r\n"
        "AN_EXTENSION:+\r\nCS_CHECK_OFF:+\r\nMODEM_INIT:  ATZ\r\nDIAL_COMMAND:ATDT\r\n");
    EXPECT_EQ(c.time_color, 2);
    EXPECT_FALSE(c.ntt);
    EXPECT_EQ(c.redial_time, 12);
    EXPECT_EQ(c.mas_wait, 0);
    EXPECT_TRUE(c.cs_check_off);
    EXPECT_STREQ(c.modem_init, "ATZ");
    EXPECT_STREQ(c.dial_command, "ATDT");
    EXPECT_FALSE(c.modem_atdt);
    EXPECT_FALSE(c.an_extension);

    config_reset();
    const Config& one = address("MODEM_ATDT:+\r\nMODEM_INIT:ATZ\r\n");
    EXPECT_STREQ(one.modem_init, "ATQ0V1X4H0&C1");
    EXPECT_STREQ(one.dial_command, "ATDPW");
    EXPECT_TRUE(one.modem_atdt);
    EXPECT_TRUE(one.ntt);
    EXPECT_EQ(one.redial_time, 5);
    EXPECT_EQ(one.mas_wait, 4);
}

TEST_F(ConfigFiles, AddressBackgroundIsBlackWithoutZkDef) {
    EXPECT_EQ(address("TIME_COLOR 2\r\n").menu_back, (Rgb{0, 0, 0}));
    config_reset();
    write("ZK.DEF", "B+\r\n");
    EXPECT_EQ(address("TIME_COLOR 2\r\n").menu_back, (Rgb{6, 6, 6}));
}

// The list keeps 127 bytes of a line and the path ends it: a longer line has lost the end of
// its path, and its entry says so rather than naming another file.
TEST_F(ConfigFiles, AFileListPathCutByTheLineBufferIsMarked) {
    const std::string fits = "/" + std::string(120, 'f');      // "Fits;" + 121 bytes: 126
    const std::string too_long = "/" + std::string(130, 'c');  // 136 bytes with its label
    const Config& c =
        address("ADD_LIST_TOP\r\nFits;" + fits + "\r\nLong;" + too_long + "\r\nADD_LIST_END\r\n");
    ASSERT_TRUE(c.has_file_list);
    EXPECT_STREQ(c.files[0].path, fits.c_str());
    EXPECT_FALSE(c.files[0].cut);
    EXPECT_TRUE(c.files[1].valid);
    EXPECT_TRUE(c.files[1].cut);
}

TEST_F(ConfigFiles, AddressLists) {
    const std::string names = std::string(29, 'n');
    const Config& c = address(
        "PK_LIST_TOP\r\n"
        "P\tone;12\t34\r\n"
        "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789\r\n"
        "PK_LIST_END\r\n"
        "PK_MES_TOP\r\nhello;0840\r\nPK_MES_END\r\n"
        "ADD_LIST_TOP\r\nHome;/data/ZKMADD.DAT\r\nABCDEFGHIJKLMNOPQRSTUV\r\nADD_LIST_END\r\n"
        "DIAL_LIST_TOP\r\n" +
        names + "\x82\xa0;03-1234\r\n" + names + "nX0123456789\r\nDIAL_LIST_END\r\n");
    ASSERT_TRUE(c.has_pager_list);
    EXPECT_EQ(c.pager_numbers.count, 2);
    EXPECT_STREQ(c.pager_numbers.first[0], "Pone");
    EXPECT_STREQ(c.pager_numbers.second[0], "1234");
    EXPECT_STREQ(c.pager_numbers.first[1], "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123");
    EXPECT_STREQ(c.pager_numbers.second[1], "56789");
    ASSERT_TRUE(c.has_pager_messages);
    EXPECT_EQ(c.pager_messages.count, 1);
    EXPECT_STREQ(c.pager_messages.second[0], "0840");

    ASSERT_TRUE(c.has_file_list);
    EXPECT_STREQ(c.files[0].label, "Home");
    EXPECT_STREQ(c.files[0].path, "/data/ZKMADD.DAT");
    EXPECT_STREQ(c.files[1].label, "ABCDEFGHIJKLMN");
    EXPECT_STREQ(c.files[1].path, "V");
    EXPECT_FALSE(c.files[2].valid);

    // Labels cut to 29 bytes, leaving out the pair at bytes 29-30; without ";" the byte
    // after the first 30 is dropped.
    ASSERT_TRUE(c.has_dial_list);
    EXPECT_STREQ(c.dials[0].label, names.c_str());
    EXPECT_STREQ(c.dials[0].data, "03-1234");
    EXPECT_STREQ(c.dials[1].label, names.c_str());
    EXPECT_STREQ(c.dials[1].data, "0123456789");
}

TEST_F(ConfigFiles, ListsBeyondTheirLimitAreCut) {
    std::string menu = "DIAL_LIST_TOP\r\n";
    for (int i = 0; i < 20; ++i) menu += "n" + std::to_string(i) + ";" + std::to_string(i) + "\r\n";
    menu += "DIAL_LIST_END\r\nPK_MES_TOP\r\n";
    for (int i = 0; i < 20; ++i) menu += "m;" + std::to_string(i) + "\r\n";
    menu += "PK_MES_END\r\n";
    const Config& c = address(menu);
    EXPECT_STREQ(c.dials[kDialEntries - 1].data, "15");
    EXPECT_EQ(c.pager_messages.count, kPagerEntries);
    EXPECT_STREQ(c.pager_messages.second[kPagerEntries - 1], "13");
}

}  // namespace
