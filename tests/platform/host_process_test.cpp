// Child programs through /bin/sh -c: the exit status comes back, an end by a signal as 128 +
// the signal (as the shell and the loader report it), and a null command is refused.
#include <gtest/gtest.h>

#include <csignal>

#include "host.h"

namespace {

struct ShellCase {
    const char* command;
    int status;
};

class ShellCommandTest : public testing::TestWithParam<ShellCase> {};

TEST_P(ShellCommandTest, GivesTheExitStatus) {
    EXPECT_EQ(host::run_shell_command(GetParam().command), GetParam().status);
}

INSTANTIATE_TEST_SUITE_P(Commands, ShellCommandTest,
                         testing::Values(ShellCase{"true", 0}, ShellCase{"exit 3", 3},
                                         ShellCase{"no-such-program-here 2>/dev/null", 127},
                                         ShellCase{"kill -TERM $$", 128 + SIGTERM},
                                         ShellCase{nullptr, -1}));

// The parent ignores CTRL+C only while the child runs: its own handler is back afterwards.
TEST(ShellCommand, PutsTheBreakHandlersBack) {
    struct sigaction before {};
    sigaction(SIGINT, nullptr, &before);
    EXPECT_EQ(host::run_shell_command("kill -INT $PPID; exit 0"), 0);
    struct sigaction after {};
    sigaction(SIGINT, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
}

}  // namespace
