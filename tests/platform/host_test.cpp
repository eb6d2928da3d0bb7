// The host layer: crash-safe writes, data-file lookup, the home directory, the printer check.
#include "host.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/files.h"
#include "support/scratch.h"

namespace fs = std::filesystem;

namespace {

void write_text(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

int mode_of(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

int entries_in(const std::string& folder) {
    return static_cast<int>(std::distance(fs::directory_iterator(folder), {}));
}

TEST(FileWriteAtomic, NewFileGetsMode0600AndOldFileKeepsItsMode) {
    TempDir dir;
    std::string fresh = dir / "ZKM_SCHE.DAT";
    ASSERT_TRUE(host::file_write_atomic(fresh.c_str(), "AB\r\n", 4));
    EXPECT_EQ(read_file(fresh), "AB\r\n");
    EXPECT_EQ(mode_of(fresh), 0600);

    std::string old = dir / "ZKMADD.DAT";
    write_text(old, "old contents");
    chmod(old.c_str(), 0444);
    ASSERT_TRUE(host::file_write_atomic(old.c_str(), "new", 3));
    EXPECT_EQ(read_file(old), "new");
    EXPECT_EQ(mode_of(old), 0444);
    EXPECT_EQ(entries_in(dir.path()), 2);  // no temporary file left behind
}

TEST(FileWriteAtomic, FailedWriteKeepsTheOldFileAndLeavesNoTemporaryFile) {
    TempDir dir;
    std::string old = dir / "ZKM_PLAN.DAT";
    write_text(old, "old contents");

    // A file size limit makes the write fail half way, as a full disk would.
    struct rlimit saved;
    getrlimit(RLIMIT_FSIZE, &saved);
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 16;
    setrlimit(RLIMIT_FSIZE, &small);
    std::string big(1000, 'x');
    bool ok = host::file_write_atomic(old.c_str(), big.data(), big.size());
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, old_handler);

    EXPECT_FALSE(ok);
    EXPECT_EQ(read_file(old), "old contents");
    EXPECT_EQ(entries_in(dir.path()), 1);
}

TEST(FileWriteAtomic, FailsWhenTheFolderIsMissingOrTheTargetIsAFolder) {
    TempDir dir;
    std::string missing = dir / "no-such-folder/FILE.DAT";
    EXPECT_FALSE(host::file_write_atomic(missing.c_str(), "x", 1));

    fs::create_directory(dir / "TARGET");
    write_text(dir / "TARGET/inside", "keep");
    std::string target = dir / "TARGET";
    EXPECT_FALSE(host::file_write_atomic(target.c_str(), "x", 1));
    EXPECT_EQ(read_file(dir / "TARGET/inside"), "keep");
    EXPECT_EQ(entries_in(dir.path()), 1);
}

TEST(FindFile, MatchesTheFileNameInAnyCaseButNotTheFolders) {
    TempDir dir;
    fs::create_directory(dir / "data");
    write_text(dir / "data/zkm_sche.dat", "");
    write_text(dir / "data/ZK.DEF", "");
    write_text(dir / "data/zk.def", "");

    EXPECT_EQ(host::find_file(dir / "data/ZKM_SCHE.DAT"), dir / "data/zkm_sche.dat");
    EXPECT_EQ(host::find_file(dir / "data/ZK.DEF"), dir / "data/ZK.DEF");  // exact name first
    EXPECT_EQ(host::find_file(dir / "DATA/ZKM_SCHE.DAT"), dir / "DATA/ZKM_SCHE.DAT");
    EXPECT_EQ(host::find_file(dir / "data/ZKM_PLAN.DAT"), dir / "data/ZKM_PLAN.DAT");
}

TEST(FileReadOnly, FollowsTheWriteBits) {
    TempDir dir;
    std::string path = dir / "ZKMADD.DAT";
    write_text(path, "x");
    chmod(path.c_str(), 0644);
    ASSERT_TRUE(host::file_set_read_only(path.c_str(), true));
    EXPECT_TRUE(host::file_is_read_only(path.c_str()));
    EXPECT_EQ(mode_of(path), 0444);
    ASSERT_TRUE(host::file_set_read_only(path.c_str(), false));
    EXPECT_FALSE(host::file_is_read_only(path.c_str()));
    EXPECT_FALSE(host::file_set_read_only((dir / "missing").c_str(), true));
}

TEST(FileHandles, CreateWriteCloseAndReadBack) {
    TempDir dir;
    std::string path = dir / "SEARCH.TXT";
    int handle = host::file_create(path.c_str());
    ASSERT_NE(handle, 0);
    EXPECT_EQ(host::file_write(handle, "ABC", 3), 3);
    host::file_close(handle);
    char buf[8] = {};
    EXPECT_EQ(host::file_read(path.c_str(), buf, sizeof buf), 3);
    EXPECT_STREQ(buf, "ABC");
    EXPECT_EQ(mode_of(path), 0600);

    EXPECT_EQ(host::file_create((dir / "missing/X").c_str()), 0);
    EXPECT_EQ(host::file_read((dir / "missing/X").c_str(), buf, sizeof buf), -1);
    EXPECT_FALSE(host::file_readable(dir.path().c_str()));  // a folder is no file
}

// Naming the home makes nothing: a command that only reads must leave a mistyped ZK_HOME
// as it found it.
TEST(HomeDir, NamedFromTheEnvironmentWithoutBeingMade) {
    TempDir dir;
    struct Case {
        const char *zk_home, *xdg_data_home, *user_home;
        std::string home;
    };
    for (const Case& c :
         {Case{"a/b/zk/", nullptr, nullptr, "a/b/zk"}, Case{nullptr, "xdg", nullptr, "xdg/zk"},
          Case{nullptr, nullptr, "user", "user/.local/share/zk"}}) {
        const auto full = [&](const char* part) {
            return part ? std::string(dir / part) : std::string();
        };
        EnvOverride zk_home("ZK_HOME", c.zk_home ? full(c.zk_home).c_str() : nullptr);
        EnvOverride xdg("XDG_DATA_HOME", c.xdg_data_home ? full(c.xdg_data_home).c_str() : nullptr);
        EnvOverride user("HOME", c.user_home ? full(c.user_home).c_str() : nullptr);
        EXPECT_EQ(host::home_dir(), dir / c.home);
        EXPECT_EQ(entries_in(dir.path()), 0) << c.home;
    }
}

TEST(FolderMake, MakesTheFoldersAboveWithMode0700AndRefusesAFile) {
    TempDir dir;
    const mode_t old_mask = umask(0277);
    EXPECT_TRUE(host::folder_make(dir / "a/b/c"));
    umask(old_mask);
    for (const char* made : {"a", "a/b", "a/b/c"}) EXPECT_EQ(mode_of(dir / made), 0700) << made;
    EXPECT_TRUE(host::folder_make(dir / "a/b/c/"));

    write_text(dir / "file", "");
    for (const char* blocked : {"file", "file/x"}) {
        errno = 0;
        EXPECT_FALSE(host::folder_make(dir / blocked)) << blocked;
        EXPECT_EQ(errno, ENOTDIR) << blocked;
    }
    std::string reason;
    EXPECT_FALSE(host::folder_exists(dir / "missing", reason));
    EXPECT_EQ(reason, "No such file or directory");
    EXPECT_TRUE(host::folder_exists(dir / "a", reason));
}

TEST(PrinterStatus, ReadyUnsetOrNotReadyByTarget) {
    TempDir dir;
    write_text(dir / "existing.prn", "");
    struct Case {
        std::string printer;
        int status;
    };
    const Case cases[] = {
        {dir / "existing.prn", 0},
        {dir / "new.prn", 0},  // made on the first print
        {dir / "missing/new.prn", 3},
        {dir.path(), 3},  // a folder cannot be written to
        {"|sh -c 'cat > /dev/null'", 0},
        {"| /bin/sh", 0},
        {"|zk-no-such-print-command -o raw", 3},
        {"|", 3},
    };
    for (const Case& c : cases) {
        EnvOverride printer("ZK_PRINTER", c.printer.c_str());
        EXPECT_EQ(host::printer_status(), c.status) << c.printer;
    }
    EnvOverride unset("ZK_PRINTER", nullptr);
    EXPECT_EQ(host::printer_status(), 2);
}

}  // namespace
