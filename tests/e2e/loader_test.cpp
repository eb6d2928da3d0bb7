// The loader with a stand-in for the manager beside it: the stand-in leaves a command in the
// loader area the first time, and the loader must run it through /bin/sh and start the
// stand-in again with the start options dropped and the area still marked "command left".
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "programs.h"
#include "term_session.h"

namespace fs = std::filesystem;

namespace {

// Writes status 2, count 7Ch and "/C <command>" CR at 144h of the area on its first run; on
// the second it records its arguments and the status byte it found, and sets the status to 1
// as the manager does when it starts.
constexpr const char* kStandIn = R"(#!/bin/sh
here=$(dirname "$0")
area=/proc/self/fd/$ZK_LOADER_FD
if [ ! -e "$here/first-run" ]; then
    : > "$here/first-run"
    printf '\002\174/C echo launched > "%s/out"\r' "$here" |
        dd of="$area" bs=1 seek=324 conv=notrunc 2>/dev/null
    exit 0
fi
echo "$@" > "$here/args"
dd if="$area" bs=1 skip=324 count=1 2>/dev/null | od -An -tu1 | tr -d ' ' > "$here/status"
echo "$ZK_LOADER_PID" > "$here/pid"
printf '\001' | dd of="$area" bs=1 seek=324 conv=notrunc 2>/dev/null
)";

TEST(Loader, RunsTheLeftCommandAndStartsTheManagerAgainWithoutStartOptions) {
    const std::string dir = temp_home();
    fs::copy_file(std::string(ZK_BIN_DIR) + "/zkmanag", dir + "/zkmanag");
    std::ofstream(dir + "/zkmanag-main") << kStandIn;
    fs::permissions(dir + "/zkmanag-main", fs::perms::owner_all);

    std::string cmd = dir + "/zkmanag /T /G /Sabc /@ < /dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);

    EXPECT_EQ(read_file(dir + "/out"), "launched\n");
    EXPECT_EQ(read_file(dir + "/args"), "/G /@\n");
    EXPECT_EQ(read_file(dir + "/status"), "2\n");
    EXPECT_FALSE(read_file(dir + "/pid").empty());
}

TEST(Loader, EndsWhenTheManagerCannotStart) {
    const std::string dir = temp_home();
    fs::copy_file(std::string(ZK_BIN_DIR) + "/zkmanag", dir + "/zkmanag");
    std::string cmd = "timeout 5 " + dir + "/zkmanag < /dev/null 2>/dev/null";
    int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 127);
}

}  // namespace
