// Terminals smaller than the screen, end to end: 80 x 24 shows a screen without its empty
// line; smaller ones get the request to enlarge, and keys typed meanwhile do nothing; a
// terminal that cannot place the cursor gets a message.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "programs.h"
#include "term_session.h"

namespace {

TermSession start_sized(const std::string& home, int columns, int lines) {
    return TermSession(manager_argv(), manager_env(home), columns, lines);
}

TEST(SmallTerminal, MainMenuFitsTwentyFourLinesWithoutItsEmptyFirstLine) {
    TermSession t = start_sized(temp_home(), 80, 24);
    ASSERT_TRUE(t.wait_until([&] { return t.screen_contains("ver1.84"); })) << t.row(0);
    t.settle();
    // Line 2 of the screen (the title) is the terminal's first row, line 25 its last.
    EXPECT_NE(t.row(0).find("VEvivozad"), std::string::npos) << t.row(0);
    EXPECT_NE(t.row(2).find("2026-12-21"), std::string::npos) << t.row(2);
    EXPECT_FALSE(t.screen_contains("enlarge"));
}

TEST(SmallTerminal, KeysTypedWhileTheRequestIsUpDoNothing) {
    TermSession t = start_sized(temp_home(), 80, 20);
    ASSERT_TRUE(t.wait_until([&] { return t.screen_contains("enlarge"); })) << t.row(0);
    t.send("m");  // Monthly, were the key to act
    t.settle();
    t.resize(80, 25);
    ASSERT_TRUE(t.wait_until([&] { return t.screen_contains("ver1.84"); })) << t.row(0);
    t.settle();
    EXPECT_TRUE(t.screen_contains("VEvivozad"));
    EXPECT_FALSE(t.screen_contains("2026 - 12")) << "the month's heading of Monthly";
}

TEST(SmallTerminal, ABiggerTerminalShowsTheScreenInItsMiddle) {
    TermSession t = start_sized(temp_home(), 100, 31);
    ASSERT_TRUE(t.wait_until([&] { return t.screen_contains("ver1.84"); })) << t.row(0);
    t.settle();
    // Three rows and ten columns of margin: line 2 column 1 of the screen is row 4, column 10.
    const std::string title_row = t.row(4);
    EXPECT_NE(title_row.find("VEvivozad"), std::string::npos) << title_row;
    EXPECT_EQ(t.cell(4, 9).text, " ");
    EXPECT_NE(t.row(6).find("Today   2026-12-21"), std::string::npos) << t.row(6);
    EXPECT_EQ(t.row(6).find("Today"), 10u + 4u) << t.row(6);
}

TEST(DumbTerminal, GetsAMessageInsteadOfAScreen) {
    const std::string err = temp_home() + "/stderr";
    const std::string command = "TERM=dumb ZK_DISPLAY=term ZK_HOME=" + temp_home() +
                                " ZKM_ADD= " + bin_path("zkmadd") + " </dev/null >/dev/null 2>" +
                                err;
    const int status = std::system(command.c_str());
    EXPECT_NE(status, 0);
    EXPECT_NE(read_file(err).find("TERM=dumb"), std::string::npos) << read_file(err);
}

}  // namespace
