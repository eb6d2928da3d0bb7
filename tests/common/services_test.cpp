// The system services: clock text, file writes, environment lookup, block moves, trimmed
// copies, directory changes and the input-method switch.
#include "services.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numeric>
#include <sstream>
#include <string>

#include "headless.h"
#include "host.h"
#include "machine.h"
#include "support/files.h"
#include "support/scratch.h"
#include "support/screen_cells.h"
#include "time_shown.h"
#include "txt.h"

namespace fs = std::filesystem;

namespace {

std::string cells(int column, int line, int count) {
    return cell_bytes(pc98::machine().text, column, line, count);
}

TEST(Clock, ShowWritesTwoDigitFieldsAtTheCell) {
    pc98::machine_reset();
    host::set_clock_for_tests(host::DateTime{1994, 3, 7, 1, 9, 5, 3});
    clock_show(71, 2);
    int year, month, day, weekday;
    date_get(year, month, day, weekday);
    host::set_clock_for_tests(std::nullopt);

    EXPECT_EQ(cells(71, 2, 8), "09:05:03");
    EXPECT_EQ(cells(79, 2, 1), " ");
    EXPECT_STREQ(clock_time_text(), "09:05:03");
    EXPECT_STREQ(clock_date_text(), "1994/03/07");
    EXPECT_EQ(weekday, 1);
}

// The tick is what lets an idle screen sleep: only a drawn clock may ask for it.
TEST(Clock, OnlyADrawnClockAsksForTheTick) {
    pc98::machine_reset();
    txt_put(1, 1, "no clock here");
    EXPECT_FALSE(pc98::machine().clock_shown);
    show_time(63, 4, 68, 78);
    EXPECT_TRUE(pc98::machine().clock_shown);
}

TEST(FileWriteStr, ReturnsTheCountOrZero) {
    TempDir dir;
    std::string path = dir / "WEEKLY.PRN";
    int handle = file_create(path.c_str(), 0);
    ASSERT_NE(handle, 0);
    EXPECT_EQ(file_write_str(handle, ""), 0);
    EXPECT_EQ(file_write_str(handle, "AB\r\n"), 4);
    file_close(handle);
    EXPECT_EQ(read_file(path), "AB\r\n");
    EXPECT_EQ(file_exists(path.c_str()), 1);
    EXPECT_EQ(file_exists((dir / "NONE.DAT").c_str()), 0);
    EXPECT_EQ(file_create((dir / "missing/X.PRN").c_str(), 0), 0);
}

// Puts variables into the environment for one test and takes them out again.
class EnvGetTest : public ::testing::Test {
  protected:
    void TearDown() override {
        for (const char* name : {"ZKTEST_DEFX", "ZKTEST_DEF", "ZKTEST_DAT", "ZKTEST_LONG"})
            unsetenv(name);
    }
};

TEST_F(EnvGetTest, ALongerNameIsAnotherVariable) {
    // glibc appends new variables, so ZKTEST_DEFX comes before ZKTEST_DEF.
    setenv("ZKTEST_DEFX", "/a", 1);
    char value[64];
    EXPECT_EQ(env_get("ZKTEST_DEF", value, sizeof value), 0);
    setenv("ZKTEST_DEF", "/b", 1);
    ASSERT_EQ(env_get("ZKTEST_DEF", value, sizeof value), 1);
    EXPECT_STREQ(value, "/b");
}

TEST_F(EnvGetTest, SkipsEqualsSignsAndBlanksAndStopsAtCr) {
    setenv("ZKTEST_DAT", " \t/home/zk\rrest", 1);
    char value[64];
    ASSERT_EQ(env_get("ZKTEST_DAT", value, sizeof value), 1);
    EXPECT_STREQ(value, "/home/zk");
    EXPECT_EQ(env_get("ZKTEST_NONE", value, sizeof value), 0);
}

TEST_F(EnvGetTest, CutsTheValueToTheBuffer) {
    setenv("ZKTEST_LONG", "ABCDEFGHIJ", 1);
    std::array<char, 8> value;
    value.fill('#');
    ASSERT_EQ(env_get("ZKTEST_LONG", value.data(), 5), 1);
    EXPECT_STREQ(value.data(), "ABCD");
    EXPECT_EQ(value[5], '#');
}

TEST(FarMove, OverlappingMovesInBothDirections) {
    struct Case {
        std::size_t first, last, destination;
    };
    for (Case c : {Case{10, 19, 12}, Case{12, 21, 10}}) {
        std::array<uint8_t, 32> block;
        std::iota(block.begin(), block.end(), 0);
        far_move(c.first, c.last, c.destination, block.data());
        for (std::size_t i = 0; i <= c.last - c.first; ++i)
            EXPECT_EQ(block[c.destination + i], c.first + i) << c.first << "->" << c.destination;
    }
}

TEST(FarPutLine, CopiesThroughLineFeedButNotNul) {
    struct Case {
        const char* source;
        std::size_t copied;
    };
    for (Case c : {Case{"AB\n", 3}, Case{"AB", 2}, Case{"A\nB", 2}}) {
        std::array<uint8_t, 8> block;
        block.fill(0xEE);
        far_put_line(1, c.source, block.data());
        EXPECT_EQ(std::memcmp(block.data() + 1, c.source, c.copied), 0) << c.source;
        EXPECT_EQ(block[1 + c.copied], 0xEE) << c.source;
        EXPECT_EQ(block[0], 0xEE);
    }
}

TEST(CopyTrimmed, SkipsLeadingBlanksAndAddsNoNulWhenFull) {
    std::array<char, 8> out;
    out.fill('#');
    copy_trimmed(6, " \t ABC", out.data());
    EXPECT_STREQ(out.data(), "ABC");
    EXPECT_EQ(out[4], '#');  // stops after the NUL

    out.fill('#');
    copy_trimmed(2, "  ABC", out.data());
    EXPECT_EQ(std::string(out.data(), 3), "AB#");
}

TEST(PathStripSlash, RemovesOneTrailingSeparator) {
    struct Case {
        const char* in;
        const char* out;
    };
    for (Case c : {Case{"A:\\", "A:"}, Case{"/zk//", "/zk/"}, Case{"/zk", "/zk"}, Case{"", ""}}) {
        char path[16];
        std::strcpy(path, c.in);
        path_strip_slash(path);
        EXPECT_STREQ(path, c.out) << c.in;
    }
}

TEST(HomePath, JoinsWithSlashAndNeverCutsAPath) {
    TempHome dir;
    char out[256];
    home_path("ZK.DEF", out, sizeof out);
    EXPECT_EQ(std::string(out), dir / "ZK.DEF");
    home_path("ZK.DEF", out, dir.path().size() + 4);
    EXPECT_STREQ(out, "");
}

TEST(DirChange, FailureLeavesTheCurrentDirectory) {
    TempDir dir;
    fs::path before = fs::current_path();
    EXPECT_EQ(dir_change((dir / "missing").c_str()), 0);
    EXPECT_EQ(fs::current_path(), before);
    EXPECT_EQ(dir_change(dir.path().c_str()), 1);
    EXPECT_EQ(fs::current_path(), fs::path(dir.path()));
    fs::current_path(before);
}

TEST(Fep, OpenSwitchesOffAndCloseGivesTheStartModeBack) {
    pc98::machine_reset();
    fep_on();
    EXPECT_TRUE(pc98::machine().text_input);
    EXPECT_NE(fep_open(), 0);
    EXPECT_FALSE(pc98::machine().text_input);
    fep_on();
    fep_off_keep();
    EXPECT_FALSE(pc98::machine().text_input);
    fep_close();
    EXPECT_TRUE(pc98::machine().text_input);
}

}  // namespace
