// Terminal input through a real terminal emulator: a paste goes into the field being typed
// into and nowhere else, and what a terminal sends that is no key does nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "programs.h"
#include "term_session.h"

namespace {

bool today_shown(const TermSession& t) {
    return t.row(1).find("12/ 21 MON") != std::string::npos;
}

// The emulator sends the brackets only because the program asked for them, so this also
// shows that bracketed paste is on.
TEST(TerminalInput, APasteGoesIntoTodaysInputLineAndNowhereElse) {
    const std::string home = temp_home();
    TermSession t = start_manager(home, "/T");
    ASSERT_TRUE(t.wait_until([&] { return today_shown(t); })) << t.row(1);
    t.settle();
    // Q would leave the manager, D delete, were they keys.
    t.paste("qd");
    t.settle();
    ASSERT_TRUE(today_shown(t));
    t.send("\x1b[2~");  // INS
    ASSERT_TRUE(t.wait_until([&] { return t.screen_contains("Input Mode"); }));
    t.settle();
    t.paste("歯医者\r\n10:00\tdentist");
    ASSERT_TRUE(t.wait_until([&] { return t.screen_contains("歯医者  10:00 dentist"); }));
    t.send("\r");
    ASSERT_TRUE(t.wait_until([&] { return t.row(4).find("歯医者") != std::string::npos; }))
        << t.row(4);
    t.settle();
    t.send("q");
    EXPECT_EQ(t.wait_exit(), 0);
    const std::string entry = "2026/12/21 \x8e\x95\x88\xe3\x8e\xd2  10:00 dentist";
    EXPECT_EQ(read_file(home + "/ZKM_SCHE.DAT"),
              entry + std::string(78 - entry.size(), ' ') + "\r\n");
}

// An OSC string's "]" would open the old-data question, ALT+T's T Today mode, ESC the
// question to quit; a focus report and a mouse click hold letters too.
TEST(TerminalInput, TerminalStringsAndAltKeysOnTheMainMenuOpenNothing) {
    TermSession t = start_manager(temp_home());
    ASSERT_TRUE(t.wait_until([&] { return t.screen_contains("ver1.84"); }));
    t.settle();
    auto rows = [&t] {
        std::vector<std::string> out;
        for (int line = 0; line < 25; ++line)
            if (t.row(line).find("TIME") == std::string::npos) out.push_back(t.row(line));
        return out;
    };
    const std::vector<std::string> before = rows();
    t.send("\x1b]11;rgb:0000/0000/0000\x07");
    t.send("\x1bt");
    t.send("\x1b]2;title\x1b\\");
    t.send("\x1b[I\x1b[O\x1b[<0;40;12M\x1b[<0;40;12m");
    t.settle(600);
    EXPECT_EQ(rows(), before);
    EXPECT_FALSE(t.screen_contains("mode"));
    // Keys still act: the decoder is not left inside a sequence.
    t.send("t");
    EXPECT_TRUE(t.wait_until([&] { return today_shown(t); })) << t.row(1);
}

}  // namespace
