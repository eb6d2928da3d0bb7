// The schedule manager through its loader in a real terminal emulator: the refusal to run
// without the loader, and one entry from the keyboard to the data file and back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "programs.h"
#include "term_session.h"

namespace {

// Blanks over a frame line show that line, so only texts without blanks are looked for.
bool contains(const TermSession& t, const char* text) {
    return t.screen_contains(text);
}

// A lone ESC counts as the ESC key once the terminal's escape timeout has passed.
void press_escape(TermSession& t) {
    t.send("\x1b");
    t.settle(600);
}

TEST(Manager, RefusesToRunWithoutItsLoader) {
    TermSession t({bin_path("zkmanag-main")}, manager_env(temp_home()));
    ASSERT_TRUE(t.wait_until([&] { return contains(t, "ZKMANAG.EXEが直接起動されました"); }))
        << t.row(8);
    EXPECT_NE(t.row(9).find("ZKMANAG.COMから、起動してください・・"), std::string::npos);
    EXPECT_NE(t.row(11).find("Please Hit Anykey."), std::string::npos);
    t.send("x");
    EXPECT_EQ(t.wait_exit(), 1);
}

TEST(Manager, AnEntryTypedInTodayModeIsWrittenAndShownAfterARestart) {
    const std::string home = temp_home();
    {
        TermSession t = start_manager(home);
        ASSERT_TRUE(t.wait_until([&] { return contains(t, "ver1.84"); })) << t.row(1);
        t.settle();
        t.send("t");
        ASSERT_TRUE(t.wait_until([&] { return t.row(1).find("12/ 21 MON") != std::string::npos; }))
            << t.row(1);
        t.settle();
        t.send("\x1b[2~");  // INS
        ASSERT_TRUE(t.wait_until([&] { return contains(t, "Input Mode"); }));
        t.settle();
        t.send("dentist\r");
        ASSERT_TRUE(t.wait_until([&] { return t.row(4).find("dentist") != std::string::npos; }))
            << t.row(4);
        t.settle();
        press_escape(t);
        ASSERT_TRUE(t.wait_until([&] { return contains(t, "ver1.84"); }));
        press_escape(t);
        ASSERT_TRUE(t.wait_until([&] { return contains(t, "ＺＫmanagerを終了します"); }));
        t.send("y");
        ASSERT_TRUE(t.wait_until([&] { return contains(t, "データーを書き込みます"); }));
        t.settle();
        t.send("y");
        EXPECT_EQ(t.wait_exit(), 0);
    }
    const std::string line = "2026/12/21 dentist" + std::string(78 - 18, ' ') + "\r\n";
    EXPECT_EQ(read_file(home + "/ZKM_SCHE.DAT"), line);

    TermSession again = start_manager(home);
    ASSERT_TRUE(again.wait_until([&] {
        return again.row(16).find("dentist") != std::string::npos;
    })) << again.row(16);
    // The stored value keeps the blank after the key: " dentist" from column 7.
    EXPECT_EQ(again.cell(16, 7).text, "d");
    again.send("q");
    EXPECT_EQ(again.wait_exit(), 0);
}

TEST(Manager, QuitFromTheStartViewWritesWithoutAsking) {
    const std::string home = temp_home();
    TermSession t = start_manager(home, "/T");
    ASSERT_TRUE(t.wait_until([&] { return t.row(1).find("12/ 21 MON") != std::string::npos; }))
        << t.row(1);
    t.settle();
    t.send("\x1b[2~");
    ASSERT_TRUE(t.wait_until([&] { return contains(t, "Input Mode"); }));
    t.settle();
    t.send("gym\r");
    ASSERT_TRUE(t.wait_until([&] { return t.row(4).find("gym") != std::string::npos; }));
    t.settle();
    t.send("q");
    EXPECT_EQ(t.wait_exit(), 0);
    EXPECT_EQ(read_file(home + "/ZKM_SCHE.DAT"),
              "2026/12/21 gym" + std::string(78 - 14, ' ') + "\r\n");
}

// Kanji typed through the terminal arrive as UTF-8 and are stored as Shift-JIS.
TEST(Manager, KanjiEntriesAndPersonalEventsReachTheirFilesByteExact) {
    const std::string home = temp_home();
    TermSession t = start_manager(home, "/T");
    ASSERT_TRUE(t.wait_until([&] { return t.row(1).find("12/ 21 MON") != std::string::npos; }));
    t.settle();
    t.send("\x1b[2~");
    ASSERT_TRUE(t.wait_until([&] { return contains(t, "Input Mode"); }));
    t.settle();
    t.send("歯医者 10:00\r");
    ASSERT_TRUE(t.wait_until([&] { return t.row(4).find("歯医者") != std::string::npos; }))
        << t.row(4);
    t.settle();

    t.send("\t");  // the personal-event side
    t.settle();
    t.send("\x1b[2~");
    ASSERT_TRUE(t.wait_until([&] { return contains(t, "Monthly"); }));
    t.settle();
    t.send("\r");  // Monthly
    t.settle();
    t.send("給料日\r");
    ASSERT_TRUE(t.wait_until([&] { return t.row(17).find("給料日") != std::string::npos; }))
        << t.row(17);
    t.settle();
    t.send("q");
    EXPECT_EQ(t.wait_exit(), 0);

    const std::string schedule = "2026/12/21 \x8e\x95\x88\xe3\x8e\xd2 10:00";
    EXPECT_EQ(read_file(home + "/ZKM_SCHE.DAT"),
              schedule + std::string(78 - schedule.size(), ' ') + "\r\n");
    const std::string event = "M/21 \x8b\x8b\x97\xbf\x93\xfa";
    EXPECT_EQ(read_file(home + "/ZKM_PEVT.DAT"),
              event + std::string(78 - event.size(), ' ') + "\r\n");
}

// A file with more lines than its image holds, under DOS_LIMITS:+ (61 weekly events) and
// without (100,000): the user is told once, and writing it back keeps every line.
TEST(Manager, AnOverlongFileIsReportedAndKeepsAllItsLines) {
    struct Case {
        const char* menu;
        int taken;
        const char* notice;
    };
    for (const Case& c : {Case{"DOS_LIMITS:+\r\n", 61, "File Too Large!!  Rest Kept."},
                          Case{"", 100000, "Over 100000 Lines!!  Rest Kept."}}) {
        SCOPED_TRACE(c.notice);
        const std::string home = temp_home();
        write_file(home + "/ZKMENU.DAT", c.menu);
        // Nine more than the image holds, not in order, so the file is written back.
        const int count = c.taken + 9;
        std::string lines;
        for (int i = count - 1; i >= 0; --i) {
            char text[32];
            std::snprintf(text, sizeof text, "MON meeting %06d", i);
            lines += text + std::string(78 - std::strlen(text), ' ') + "\r\n";
        }
        write_file(home + "/ZKM_PEVT.DAT", lines);

        TermSession t = start_manager(home, "/T");
        ASSERT_TRUE(t.wait_until([&] { return contains(t, c.notice); })) << t.row(13);
        EXPECT_TRUE(contains(t, "ZKM_PEVT.DAT"));
        t.settle();
        t.send("x");
        ASSERT_TRUE(t.wait_until([&] { return t.row(1).find("12/ 21 MON") != std::string::npos; }));
        t.settle();
        t.send("q");
        EXPECT_EQ(t.wait_exit(), 0);

        // The loaded lines come back sorted, the nine that did not fit after them as they were.
        const std::size_t line = 80;
        const std::size_t taken = static_cast<std::size_t>(c.taken) * line;
        const std::string written = read_file(home + "/ZKM_PEVT.DAT");
        ASSERT_EQ(written.size(), lines.size());
        EXPECT_EQ(written.substr(0, line), lines.substr(taken - line, line));
        EXPECT_EQ(written.substr(taken - line, line), lines.substr(0, line));
        EXPECT_EQ(written.substr(taken), lines.substr(taken));
    }
}

// /S searches at once; choosing the hit opens Today mode on the hit's date.
TEST(Manager, StartingWithASearchLandsOnTheChosenHitsDay) {
    const std::string home = temp_home();
    std::string lines;
    for (const char* text : {"2026/12/25 dentist [Tanaka]", "2027/01/08 lunch"}) {
        std::string t(text);
        lines += t + std::string(78 - t.size(), ' ') + "\r\n";
    }
    std::ofstream(home + "/ZKM_SCHE.DAT", std::ios::binary) << lines;

    TermSession t = start_manager(home, "/Sdentist");
    ASSERT_TRUE(t.wait_until([&] { return contains(t, "2026/12/25"); })) << t.row(6);
    t.settle();
    EXPECT_FALSE(contains(t, "lunch"));
    t.send("\r");
    ASSERT_TRUE(t.wait_until([&] { return t.row(1).find("12/ 25 FRI") != std::string::npos; }))
        << t.row(1);
    EXPECT_NE(t.row(4).find("dentist"), std::string::npos) << t.row(4);
    t.settle();
    // Search has returned, so the start mode is spent: Q leaves Today for the main menu.
    t.send("q");
    ASSERT_TRUE(t.wait_until([&] { return contains(t, "ver1.84"); }));
    t.settle();
    t.send("q");
    EXPECT_EQ(t.wait_exit(), 0);
}

}  // namespace
