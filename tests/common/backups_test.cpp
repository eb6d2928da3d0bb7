// Backups of the data files before a run from the shell changes them: one copy per content,
// named by time, file and path; the oldest go beyond 50 copies of a file or the folder's size;
// what is not named as a backup is neither counted nor removed.
#include "backups.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "clock.h"
#include "host.h"
#include "support/files.h"
#include "support/scratch.h"

namespace fs = std::filesystem;

namespace {

// A clock whose time of day is what the test sets.
class SetClock : public host::Clock {
  public:
    SetClock() { host::clock_install(this); }
    ~SetClock() override { host::clock_install(nullptr); }
    SetClock(const SetClock&) = delete;
    SetClock& operator=(const SetClock&) = delete;

    std::chrono::steady_clock::time_point steady() override {
        return std::chrono::steady_clock::now();
    }
    std::chrono::system_clock::time_point wall() override { return wall_; }
    int wait(pollfd* fds, nfds_t count, int timeout_ms) override {
        return poll(fds, count, timeout_ms);
    }

    void advance(std::chrono::milliseconds by) { wall_ += by; }
    std::chrono::system_clock::time_point now() const { return wall_; }

  private:
    // Monday 4 January 2027, 11:05:12.123 UTC.
    std::chrono::system_clock::time_point wall_ =
        std::chrono::system_clock::time_point(std::chrono::milliseconds(1799060712123));
};

void write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

mode_t mode_of(const std::string& path) {
    struct stat st {};
    stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

// The stamp a backup made at when gets: the local time to the millisecond.
std::string stamp_at(std::chrono::system_clock::time_point when) {
    const long long ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count();
    const host::DateTime t = host::local_time(ms / 1000);
    char stamp[40];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d.%03d", t.year, t.month, t.day,
                  t.hour, t.minute, t.second, static_cast<int>(ms % 1000));
    return stamp;
}

class BackupsTest : public testing::Test {
  protected:
    void SetUp() override {
        fs::create_directories(home_);
        fs::create_directories(other_home_);
    }

    // The folder's names, sorted.
    std::vector<std::string> names() const {
        std::vector<std::string> found;
        if (fs::is_directory(folder_))
            for (const auto& entry : fs::directory_iterator(folder_))
                found.push_back(entry.path().filename().string());
        std::sort(found.begin(), found.end());
        return found;
    }

    // Writes the data file and backs it up with the limits given (the defaults when none).
    bool back_up(const std::string& path, const std::string& bytes,
                 const BackupLimits* limits = nullptr) {
        write(path, bytes);
        std::string failure;
        const bool ok = limits ? back_up_data_file_into(folder_, path, *limits, failure)
                               : back_up_data_file(path, failure);
        EXPECT_EQ(failure, "");
        return ok;
    }

    TempDir dir_;
    EnvOverride state_{"XDG_STATE_HOME", (dir_ / "state").c_str()};
    const std::string home_ = dir_ / "home";
    const std::string other_home_ = dir_ / "other";
    const std::string schedule_ = home_ + "/ZKM_SCHE.DAT";
    const std::string folder_ = dir_ / "state/zk/backups";
    SetClock clock_;
};

TEST_F(BackupsTest, ACopyHoldsTheBytesOnDiskUnderTheTimeAndTheFileWithMode0600) {
    ASSERT_TRUE(back_up(schedule_, "old\r\n"));
    EXPECT_EQ(backup_folder(), folder_);
    EXPECT_EQ(mode_of(folder_), 0700u);
    const std::vector<std::string> made = names();
    ASSERT_EQ(made.size(), 1u);
    const std::string prefix = stamp_at(clock_.now()) + "-ZKM_SCHE.DAT-";
    EXPECT_EQ(made[0].rfind(prefix, 0), 0u) << made[0];
    const std::string tag = made[0].substr(prefix.size());
    EXPECT_EQ(tag.size(), 8u);
    EXPECT_EQ(tag.find_first_not_of("0123456789abcdef"), std::string::npos) << tag;
    EXPECT_EQ(read_file(folder_ + "/" + made[0]), "old\r\n");
    EXPECT_EQ(mode_of(folder_ + "/" + made[0]), 0600u);
}

TEST_F(BackupsTest, AMissingOrEmptyFileNeedsNone) {
    std::string failure;
    EXPECT_TRUE(back_up_data_file(home_ + "/ZKM_PLAN.DAT", failure));
    EXPECT_TRUE(back_up(schedule_, ""));
    EXPECT_EQ(failure, "");
    EXPECT_TRUE(names().empty());
}

TEST_F(BackupsTest, TheSameContentIsKeptOnceAndAChangeGetsANewCopy) {
    ASSERT_TRUE(back_up(schedule_, "one\r\n"));
    clock_.advance(std::chrono::seconds(1));
    ASSERT_TRUE(back_up(schedule_, "one\r\n"));
    EXPECT_EQ(names().size(), 1u);
    clock_.advance(std::chrono::seconds(1));
    ASSERT_TRUE(back_up(schedule_, "two\r\n"));
    clock_.advance(std::chrono::seconds(1));
    // What an older copy holds, but not the newest: kept again.
    ASSERT_TRUE(back_up(schedule_, "one\r\n"));
    const std::vector<std::string> made = names();
    ASSERT_EQ(made.size(), 3u);
    EXPECT_EQ(read_file(folder_ + "/" + made[0]), "one\r\n");
    EXPECT_EQ(read_file(folder_ + "/" + made[1]), "two\r\n");
    EXPECT_EQ(read_file(folder_ + "/" + made[2]), "one\r\n");
}

TEST_F(BackupsTest, FilesOfTheSameNameInTwoHomesHaveCopiesOfTheirOwn) {
    const std::string other = other_home_ + "/ZKM_SCHE.DAT";
    ASSERT_TRUE(back_up(schedule_, "same\r\n"));
    ASSERT_TRUE(back_up(other, "same\r\n"));
    ASSERT_TRUE(back_up(schedule_, "same\r\n"));
    const std::vector<std::string> made = names();
    ASSERT_EQ(made.size(), 2u);
    EXPECT_NE(made[0], made[1]);
    EXPECT_EQ(made[0].substr(0, 33), made[1].substr(0, 33));  // the time and the name
}

TEST_F(BackupsTest, ANameTakenGetsANumberAndTheHighestNumberIsTheNewest) {
    // Twelve contents in the same millisecond: NAME, NAME.1 ... NAME.11.
    for (int i = 0; i < 12; ++i) ASSERT_TRUE(back_up(schedule_, "v" + std::to_string(i)));
    std::vector<std::string> made = names();
    ASSERT_EQ(made.size(), 12u);
    const std::string first = made[0];
    EXPECT_EQ(read_file(folder_ + "/" + first), "v0");
    EXPECT_EQ(read_file(folder_ + "/" + first + ".9"), "v9");
    EXPECT_EQ(read_file(folder_ + "/" + first + ".11"), "v11");
    // v11 is the newest (not v9, which a plain sort of the names would put last).
    ASSERT_TRUE(back_up(schedule_, "v11"));
    EXPECT_EQ(names().size(), 12u);
}

TEST_F(BackupsTest, The51stCopyOfAFileDropsItsOldestButNoneOfAnotherFile) {
    const std::string plan = home_ + "/ZKM_PLAN.DAT";
    ASSERT_TRUE(back_up(plan, "plan"));
    std::string oldest_schedule;
    for (int i = 0; i < 50; ++i) {
        clock_.advance(std::chrono::seconds(1));
        if (i == 0) oldest_schedule = stamp_at(clock_.now());
        ASSERT_TRUE(back_up(schedule_, "copy " + std::to_string(i)));
    }
    EXPECT_EQ(names().size(), 51u);
    clock_.advance(std::chrono::seconds(1));
    ASSERT_TRUE(back_up(schedule_, "copy 50"));
    const std::vector<std::string> made = names();
    ASSERT_EQ(made.size(), 51u);
    // The plan's copy is the oldest of all and stays; the schedule's first copy is gone.
    EXPECT_NE(made[0].find("-ZKM_PLAN.DAT-"), std::string::npos) << made[0];
    EXPECT_EQ(read_file(folder_ + "/" + made[0]), "plan");
    EXPECT_EQ(read_file(folder_ + "/" + made[1]), "copy 1");
    EXPECT_EQ(read_file(folder_ + "/" + made[50]), "copy 50");
    for (const std::string& name : made) EXPECT_NE(name.rfind(oldest_schedule, 0), 0u) << name;
}

TEST_F(BackupsTest, BeyondTheFolderSizeTheOldestOfAllGoButNeverTheCopyJustMade) {
    ASSERT_TRUE(fs::create_directories(folder_));
    const BackupLimits limits{50, 100};
    const std::string plan = home_ + "/ZKM_PLAN.DAT";
    ASSERT_TRUE(back_up(plan, std::string(40, 'p'), &limits));
    clock_.advance(std::chrono::seconds(1));
    ASSERT_TRUE(back_up(schedule_, std::string(40, 'a'), &limits));
    clock_.advance(std::chrono::seconds(1));
    ASSERT_TRUE(back_up(schedule_, std::string(40, 'b'), &limits));
    // 120 bytes: the plan's copy, the oldest of all, goes.
    std::vector<std::string> made = names();
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(read_file(folder_ + "/" + made[0]), std::string(40, 'a'));
    EXPECT_EQ(read_file(folder_ + "/" + made[1]), std::string(40, 'b'));
    // A copy larger than the limit by itself: all others go, it stays.
    clock_.advance(std::chrono::seconds(1));
    ASSERT_TRUE(back_up(plan, std::string(200, 'q'), &limits));
    made = names();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(read_file(folder_ + "/" + made[0]), std::string(200, 'q'));
}

TEST_F(BackupsTest, WhatIsNotNamedAsABackupIsNeitherTakenCountedNorRemoved) {
    ASSERT_TRUE(fs::create_directories(folder_));
    const BackupLimits limits{1, 100};
    ASSERT_TRUE(back_up(schedule_, "one", &limits));
    const std::string first = names().at(0);
    const std::string file = first.substr(20);  // ZKM_SCHE.DAT-TAG
    // Names near the form, one of them holding what the data file is about to hold.
    const std::vector<std::string> others = {"2099-01-01-" + file,
                                             "99999999-999999.999-" + file + ".x",
                                             "99999999-999999.999-" + file + ".01",
                                             "99999999-999999.999-ZKM_SCHE.DAT-XYZ",
                                             "notes.txt",
                                             "99999999-999999.999-" + file + ".zktmp.1.abcdef"};
    for (const std::string& name : others) write(folder_ + "/" + name, "two");
    write(folder_ + "/big", std::string(1000, 'x'));
    // Named as backups, but no files: a folder, and a link to the data file.
    fs::create_directory(folder_ + "/99999999-999999.999-" + file);
    fs::create_symlink(schedule_, folder_ + "/99999999-999999.999-" + file + ".1");
    clock_.advance(std::chrono::seconds(1));
    ASSERT_TRUE(back_up(schedule_, "two", &limits));
    const std::vector<std::string> made = names();
    // The new copy is made (none of the others is taken as the newest), the first goes (one
    // copy per file), the others stay though the folder is beyond 100 bytes.
    EXPECT_EQ(std::count(made.begin(), made.end(), first), 0);
    EXPECT_EQ(made.size(), others.size() + 4) << testing::PrintToString(made);
    for (const std::string& name : others)
        EXPECT_EQ(std::count(made.begin(), made.end(), name), 1) << name;
    const std::string kept = stamp_at(clock_.now()) + "-" + file;
    EXPECT_EQ(read_file(folder_ + "/" + kept), "two");
}

TEST_F(BackupsTest, WithoutAFolderForTheBackupsTheCallerIsToldWhy) {
    write(schedule_, "old");
    ASSERT_TRUE(fs::create_directories(dir_ / "state/zk"));
    write(folder_, "a file where the folder should be");
    std::string failure;
    EXPECT_FALSE(back_up_data_file(schedule_, failure));
    EXPECT_NE(failure.find("no backup could be made"), std::string::npos) << failure;
    EXPECT_NE(failure.find("backups"), std::string::npos) << failure;

    EnvOverride nowhere{"XDG_STATE_HOME", (schedule_ + "/state").c_str()};
    failure.clear();
    EXPECT_FALSE(back_up_data_file(schedule_, failure));
    EXPECT_NE(failure.find("no backup could be made"), std::string::npos) << failure;
}

TEST_F(BackupsTest, AFileThatCannotBeReadCannotBeBackedUp) {
    fs::create_directories(folder_);
    fs::create_directory(schedule_);
    std::string failure;
    EXPECT_FALSE(back_up_data_file(schedule_, failure));
    EXPECT_EQ(failure, "no backup could be made: it cannot be read (is a folder, not a file)");
    EXPECT_TRUE(names().empty());
}

}  // namespace
