// The "|command" printer with real shell commands: more bytes than a pipe holds, a reader
// that leaves early, and commands that never end, stopped by the caller or by the time-out
// together with everything they started.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "host.h"
#include "support/files.h"
#include "support/scratch.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Processes of the group that still run (zombies waiting for a parent that is gone do not).
int live_members(int group) {
    int live = 0;
    for (const auto& e : std::filesystem::directory_iterator("/proc")) {
        const std::string name = e.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::string stat = read_file(e.path().string() + "/stat");
        // pid (comm) state ppid pgrp ...: comm may hold blanks and parentheses.
        std::istringstream fields(stat.substr(stat.rfind(')') + 1));
        char state = 0;
        int parent = 0, pgrp = 0;
        if (fields >> state >> parent >> pgrp && pgrp == group && state != 'Z' && state != 'X')
            ++live;
    }
    return live;
}

bool group_gone(int group) {
    const auto give_up = Clock::now() + std::chrono::seconds(2);
    while (live_members(group) > 0) {
        if (Clock::now() > give_up) return false;
        std::this_thread::sleep_for(milliseconds(10));
    }
    return true;
}

// Bytes of every value, more than a pipe holds (64 KiB on Linux).
std::string big_stream() {
    std::string bytes;
    for (int i = 0; i < 1 << 20; ++i) bytes += static_cast<char>(i * 7 + i / 256);
    return bytes;
}

class PrintCommandTest : public testing::Test {
  protected:
    bool print(const std::string& command, const std::string& bytes,
               const std::function<bool()>& stop = {}) {
        EnvOverride printer("ZK_PRINTER", ("|" + command).c_str());
        return host::printer_write(bytes.data(), bytes.size(), stop);
    }

    TempDir dir_;
    EnvOverride timeout_{"ZK_PRINT_TIMEOUT", "10"};
};

TEST_F(PrintCommandTest, MoreThanAPipeHoldsArrivesWhole) {
    const std::string bytes = big_stream();
    ASSERT_TRUE(print("cat > '" + dir_ / "out" + "'", bytes));
    EXPECT_EQ(read_file(dir_ / "out"), bytes);
}

// SIGPIPE at its default, as in a program without the terminal front end: a reader that
// leaves early must fail the print, not end the program.
TEST_F(PrintCommandTest, ACommandThatFailsOrLeavesEarlyIsAFailure) {
    struct sigaction standard {
    }, saved{};
    standard.sa_handler = SIG_DFL;
    sigaction(SIGPIPE, &standard, &saved);
    for (const char* command : {"exit 0", "head -c 10 > /dev/null", "cat > /dev/null; exit 3"})
        EXPECT_FALSE(print(command, big_stream())) << command;
    sigaction(SIGPIPE, &saved, nullptr);
}

struct StopCase {
    const char* name;
    const char* command;  // runs after the shell has written its group to a file
    int members;          // processes of the group running before it is stopped
    bool by_caller;       // else by the time-out
    bool pipe_full;       // more bytes than the pipe holds, none of them read
};

class PrintStopTest : public PrintCommandTest, public testing::WithParamInterface<StopCase> {};

TEST_P(PrintStopTest, EndsTheCommandWithAllItStartedSoon) {
    const StopCase& c = GetParam();
    EnvOverride timeout("ZK_PRINT_TIMEOUT", c.by_caller ? "10" : "1");
    const std::string group_file = dir_ / "group";
    int group = 0;
    Clock::time_point stopped{};
    // Asked between rounds: once the whole group runs, the caller says stop.
    auto stop = [&] {
        if (group == 0) {
            std::istringstream(read_file(group_file)) >> group;
            if (group == 0) return false;
        }
        if (!c.by_caller || live_members(group) < c.members) return false;
        if (stopped == Clock::time_point{}) stopped = Clock::now();
        return true;
    };
    const Clock::time_point start = Clock::now();
    EXPECT_FALSE(print("echo $$ > '" + group_file + "'; " + c.command,
                       c.pipe_full ? big_stream() : "sheet", stop));
    const Clock::time_point end = Clock::now();
    ASSERT_GT(group, 0);
    if (c.by_caller) {
        ASSERT_NE(stopped, Clock::time_point{});
        EXPECT_LT(end - stopped, milliseconds(1000));
    } else {
        EXPECT_GE(end - start, milliseconds(1000));
        EXPECT_LT(end - start, milliseconds(2500));
    }
    EXPECT_TRUE(group_gone(group)) << live_members(group) << " still running";
}

INSTANTIATE_TEST_SUITE_P(
    Commands, PrintStopTest,
    testing::Values(
        StopCase{"Sleep", "sleep 100", 1, true, false},
        StopCase{"SleepWithAChildOfItsOwn", "sh -c 'sleep 100 & sleep 100'", 2, true, false},
        StopCase{"IgnoringTheRequestToEnd", "trap '' TERM; sleep 100 & sleep 100", 2, true, false},
        StopCase{"NotReadingAPipeFull", "sleep 100", 1, true, true},
        StopCase{"OutOfTime", "sleep 100", 1, false, false},
        StopCase{"OutOfTimeWithAChild", "sh -c 'sleep 100 & sleep 100'", 2, false, false},
        StopCase{"OutOfTimeNotReadingAPipeFull", "sleep 100", 1, false, true}),
    [](const testing::TestParamInfo<StopCase>& param) { return param.param.name; });

}  // namespace
