// Unsaved work in real situations: the terminal closed under the manager, the address book
// terminated, a full disk, two copies of the manager on one home. Nothing typed may be lost.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "programs.h"
#include "term_session.h"
#include "typing.h"

namespace fs = std::filesystem;

namespace {

// Runs the schedule manager and the address book in terminal sessions, disturbs them with signals,
// a full disk or a missing folder, and compares the files left behind byte for byte. A test
// prepares a temp_home, starts the program on it and follows it by the texts on its screen. Where
// a second start matters, the first session sits in its own block or loop turn, so it is destroyed
// before the next one opens the same home. Unsaved changes are looked for in files whose names end
// in .rescue.
bool shown(const TermSession& t, const char* text) {
    return t.screen_contains(text);
}

// ZKM_ADD, ZKDEF and ZKM_DAT are passed empty, so the run names no address file of its own. The
// state directory lies inside home, so two starts on one home share it.
TermSession start_book(const std::string& home) {
    return TermSession({bin_path("zkmadd")},
                       {"ZK_DISPLAY=term", "ZK_HOME=" + home, "COLORTERM=truecolor",
                        "ZKM_ADD=", "ZKDEF=", "ZKM_DAT=", "XDG_STATE_HOME=" + home + "/state"});
}

// The separator is 50 bytes with its line end; seven fields follow, and only the first, the
// reading, has a text. Files to start from and files to expect are both built from this.
std::string record(const std::string& reading) {
    std::string r = ";" + std::string(47, '-') + "\r\n" + address_field(reading);
    for (int i = 0; i < 6; ++i) r += address_field("");
    return r;
}

const std::string kEnd = "ADDRES_DAT_END:\r\n";

// The merge is checked with three kinds of line: the 20th is in both files, the 21st only in the
// rescue, the 22nd only in the data file. All three must survive, in date order.
TEST(DataSafety, ClosingTheTerminalKeepsTheEntryAndTheNextStartMergesItOnYes) {
    const std::string home = temp_home();
    const std::string data = home + "/ZKM_SCHE.DAT";
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before the manager starts.
    std::ofstream(data, std::ios::binary) << schedule_line("2026/12/20 earlier");
    {
        TermSession t = start_manager(home, "/T");
        add_entry(t, "dentist");
        t.hang_up();
        EXPECT_EQ(t.wait_exit(), 128 + SIGHUP);
    }
    EXPECT_EQ(read_file(data), schedule_line("2026/12/20 earlier"));
    EXPECT_EQ(read_file(data + ".rescue"),
              schedule_line("2026/12/20 earlier") + schedule_line("2026/12/21 dentist"));
    // Meanwhile the file changed elsewhere: the merge keeps that change too.
    std::ofstream(data, std::ios::binary)
        << schedule_line("2026/12/20 earlier") + schedule_line("2026/12/22 other");

    TermSession t = start_manager(home);
    ASSERT_TRUE(t.wait_until([&] { return shown(t, "Changes of an earlier run"); })) << t.row(5);
    EXPECT_TRUE(shown(t, "ZKM_SCHE.DAT.rescue"));
    t.settle();
    t.send("y");
    ASSERT_TRUE(t.wait_until([&] { return shown(t, "ver1.84"); }));
    EXPECT_EQ(read_file(data), schedule_line("2026/12/20 earlier") +
                                   schedule_line("2026/12/21 dentist") +
                                   schedule_line("2026/12/22 other"));
    // A rescue file left behind would bring the question up again at the next start, although its
    // changes are merged.
    EXPECT_FALSE(fs::exists(data + ".rescue"));
    EXPECT_FALSE(fs::exists(data + ".rescue.base"));
    t.settle();
    t.send("q");
    EXPECT_EQ(t.wait_exit(), 0);
}

// The rescue file of a hang-up, cut short from outside before the next start: it is named as
// damaged and put aside, and nothing is offered to merge; the data file keeps its 600 lines.
TEST(DataSafety, ARescueFileCutShortIsNamedKeptAsideAndNeverMerged) {
    const std::string home = temp_home();
    const std::string data = home + "/ZKM_SCHE.DAT";
    std::string lines;
    char text[32];
    for (int i = 1; i <= 600; ++i) {
        std::snprintf(text, sizeof text, "2026/01/01 %03d", i);
        lines += schedule_line(text);
    }
    std::ofstream(data, std::ios::binary) << lines;
    {
        TermSession t = start_manager(home, "/T");
        add_entry(t, "dentist");
        t.hang_up();
        EXPECT_EQ(t.wait_exit(), 128 + SIGHUP);
    }
    ASSERT_EQ(read_file(data + ".rescue"), lines + schedule_line("2026/12/21 dentist"));
    // A schedule line is 80 bytes, so this keeps 997 bytes: 12 whole lines and 37 bytes of the
    // thirteenth, the numbers the notice must show. Merged as if it were complete, such a file
    // would look like the removal of the other lines.
    const std::string cut = lines.substr(0, 12 * 80 + 37);
    std::ofstream(data + ".rescue", std::ios::binary) << cut;

    // The first start reports the file and puts it aside; the second must reach the menu without
    // any key being sent.
    for (int start = 0; start < 2; ++start) {
        TermSession t = start_manager(home);
        if (start == 0) {
            ASSERT_TRUE(t.wait_until([&] { return shown(t, "Damaged rescue files"); })) << t.row(5);
            EXPECT_TRUE(shown(t, "ZKM_SCHE.DAT.rescue.damaged"));
            EXPECT_TRUE(shown(t, "cut short: 12 whole lines and 37 bytes"));
            EXPECT_FALSE(shown(t, "Y = merge"));
            t.settle();
            t.send("y");
        }
        ASSERT_TRUE(t.wait_until([&] { return shown(t, "ver1.84"); })) << t.row(17);
        EXPECT_FALSE(shown(t, "Changes of an earlier run"));
        t.settle();
        t.send("q");
        EXPECT_EQ(t.wait_exit(), 0);
        EXPECT_EQ(read_file(data), lines);
        EXPECT_FALSE(fs::exists(data + ".rescue"));
        EXPECT_EQ(read_file(data + ".rescue.damaged"), cut);
    }
}

TEST(DataSafety, TerminatingTheAddressBookKeepsTheChangeAsideUntilTheUserSaysYes) {
    const std::string home = temp_home();
    const std::string data = home + "/ZKMADD.DAT";
    const std::string before = record("abe") + record("ban") + kEnd;
    std::ofstream(data, std::ios::binary) << before;
    {
        TermSession t = start_book(home);
        ASSERT_TRUE(t.wait_until([&] { return shown(t, "DA:  1/  2"); })) << t.row(14);
        t.settle();
        t.send("d");
        t.settle();
        t.send("y");
        ASSERT_TRUE(t.wait_until([&] { return shown(t, "DA:  1/  1"); })) << t.row(14);
        t.settle();
        // The counter has fallen to one record, so the deletion is done in memory but not saved.
        // SIGTERM is 15, which makes the expected status 143.
        kill(t.pid(), SIGTERM);
        EXPECT_EQ(t.wait_exit(), 128 + SIGTERM);
    }
    EXPECT_EQ(read_file(data), before);
    EXPECT_EQ(read_file(data + ".rescue"), record("ban") + kEnd);
    // The first turn answers n, the second y. Refusing must leave both files as they were, which
    // is why the same question has to come up again.
    for (int start = 0; start < 2; ++start) {
        TermSession t = start_book(home);
        ASSERT_TRUE(t.wait_until([&] { return shown(t, "Changes of an earlier run"); }));
        t.settle();
        t.send(start == 0 ? "n" : "y");
        ASSERT_TRUE(t.wait_until([&] {
            return shown(t, start == 0 ? "DA:  1/  2" : "DA:  1/  1");
        })) << t.row(14);
        t.settle();
        // No question about writing is answered here, even after the merge, so the merged records
        // must already be in the file.
        t.send("q");
        EXPECT_EQ(t.wait_exit(), 0);
        // Kept aside: nothing changed and the rescue stays; merged: the record is gone.
        EXPECT_EQ(fs::exists(data + ".rescue"), start == 0);
        EXPECT_EQ(read_file(data), start == 0 ? before : record("ban") + kEnd);
    }
}

// A 64 KB file system, as a full disk: a save that fails says why, and R tries again once
// space has been freed.
TEST(DataSafety, AFullDiskIsNamedAndTheSaveIsRetriedOnceThereIsSpace) {
    if (geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
    const std::string home = temp_home();
    if (mount("tmpfs", home.c_str(), "tmpfs", 0, "size=64k,mode=0700") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here: " << strerror(errno);
    // Unmounts on an early return from a failed ASSERT too. It is declared before the session, so
    // the session is destroyed first, and MNT_DETACH lets the unmount go through while a file
    // there is still open.
    struct Unmount {
        std::string at;
        ~Unmount() { umount2(at.c_str(), MNT_DETACH); }
    } unmount{home};
    const std::string data = home + "/ZKM_SCHE.DAT";
    std::ofstream(data, std::ios::binary) << schedule_line("2026/12/20 earlier");
    // Fill what is left of the disk.
    {
        std::ofstream filler(home + "/filler", std::ios::binary);
        const std::string block(4096, 'x');
        while (filler.write(block.data(), block.size())) {
        }
    }
    // One more byte is tried in case a block is left over. The stream is not checked, as a failure
    // here means that the disk is already full.
    std::ofstream(home + "/filler", std::ios::binary | std::ios::app) << std::string(1, 'x');
    const std::string state = temp_home();
    TermSession t = start_manager(home, "/T", {"XDG_STATE_HOME=" + state});
    add_entry(t, "dentist");
    t.send("q");
    ASSERT_TRUE(t.wait_until([&] { return shown(t, "ﾌｱｲﾙを、ｵｰﾌﾟﾝ出来ません"); }));
    EXPECT_TRUE(shown(t, "No space left on device")) << t.row(13);
    t.settle();
    t.send("r");
    t.settle();
    EXPECT_TRUE(shown(t, "No space left on device")) << t.row(13);
    fs::remove(home + "/filler");
    // This retry completes the quit that q began: no second q is sent before the program ends.
    t.send("r");
    EXPECT_EQ(t.wait_exit(), 0);
    EXPECT_EQ(read_file(data),
              schedule_line("2026/12/20 earlier") + schedule_line("2026/12/21 dentist"));
}

// No retry can help here, so s gives up the save. The changes go to a rescue file in home, as the
// data file's folder no longer exists, and status 1 tells the caller about the failed save.
TEST(DataSafety, AFailedSaveRescuedEndsWithStatusOneThroughTheLoader) {
    const std::string home = temp_home();
    const std::string folder = home + "/data";
    fs::create_directory(folder);
    const std::string data = folder + "/ZKM_SCHE.DAT";
    TermSession t = start_manager(home, "/T", {"ZKM_SCH=" + data});
    add_entry(t, "dentist");
    fs::remove_all(folder);  // the folder is gone: no save can succeed
    t.send("q");
    ASSERT_TRUE(t.wait_until([&] { return shown(t, "No such file or directory"); })) << t.row(13);
    t.settle();
    t.send("s");
    ASSERT_TRUE(t.wait_until([&] { return shown(t, "Changes kept in:"); }));
    t.settle();
    t.send(" ");
    EXPECT_EQ(t.wait_exit(), 1);
    bool found = false;
    for (const auto& entry : fs::directory_iterator(home)) {
        const std::string name = entry.path().filename().string();
        // Whatever stands between the two ends of the name is accepted. The size is tested first
        // because size() - 7 is unsigned and would wrap around for a shorter name.
        if (name.rfind("ZKM_SCHE.DAT.", 0) == 0 && name.size() > 7 &&
            name.substr(name.size() - 7) == ".rescue") {
            EXPECT_EQ(read_file(entry.path()), schedule_line("2026/12/21 dentist"));
            found = true;
        }
    }
    EXPECT_TRUE(found);
}

// The schedule is reached through a symlink, the events through a hard link. A save that renamed a
// new file over either name would replace the symlink or part the two hard links, and the other
// name would keep the old text.
TEST(DataSafety, ASaveKeepsTheLinksAndTheOwnerTheUserSetUp) {
    const std::string home = temp_home();
    const std::string elsewhere = temp_home();
    std::ofstream(elsewhere + "/schedule.dat", std::ios::binary)
        << schedule_line("2026/12/20 earlier");
    fs::create_symlink(elsewhere + "/schedule.dat", home + "/ZKM_SCHE.DAT");
    std::ofstream(home + "/ZKM_PEVT.DAT", std::ios::binary) << schedule_line("MON gym");
    fs::create_hard_link(home + "/ZKM_PEVT.DAT", elsewhere + "/events.dat");
    const bool root = geteuid() == 0;
    if (root) {
        // A file newly made by root would belong to user 0, so this makes a changed owner visible.
        // Giving a file away needs root, hence the condition.
        ASSERT_EQ(chown((elsewhere + "/schedule.dat").c_str(), 65534, 65534), 0);
    }

    TermSession t = start_manager(home, "/T");
    add_entry(t, "dentist");
    t.send("\t");  // the personal events: one more monthly event
    t.settle();
    t.send("\x1b[2~");
    ASSERT_TRUE(t.wait_until([&] { return shown(t, "Monthly"); }));
    t.settle();
    t.send("\r");
    t.settle();
    t.send("run\r");
    t.settle();
    t.send("q");
    EXPECT_EQ(t.wait_exit(), 0);

    EXPECT_TRUE(fs::is_symlink(home + "/ZKM_SCHE.DAT"));
    EXPECT_EQ(read_file(elsewhere + "/schedule.dat"),
              schedule_line("2026/12/20 earlier") + schedule_line("2026/12/21 dentist"));
    struct stat st {};
    ASSERT_EQ(stat((elsewhere + "/schedule.dat").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    if (root) {
        EXPECT_EQ(st.st_uid, 65534u);
    }
    // Two names still on one inode show that the save went into the existing file; a replacement
    // would count 1.
    EXPECT_EQ(fs::hard_link_count(home + "/ZKM_PEVT.DAT"), 2u);
    EXPECT_EQ(read_file(elsewhere + "/events.dat"), read_file(home + "/ZKM_PEVT.DAT"));
    EXPECT_NE(read_file(home + "/ZKM_PEVT.DAT").find("run"), std::string::npos)
        << read_file(home + "/ZKM_PEVT.DAT");
}

// Run as a user that permissions bind (nobody, when the tests run as root): a file the user may
// not read, and a FIFO, are named at start; the start does not hang, and neither is written.
TEST(DataSafety, AFileThatCannotBeReadIsNamedAndNeverWritten) {
    const std::string home = temp_home();
    std::ofstream(home + "/ZKM_SCHE.DAT", std::ios::binary) << schedule_line("2026/12/20 secret");
    // Write permission without read permission: a blind save would succeed and wipe the entry, so
    // the manager itself has to refrain.
    chmod((home + "/ZKM_SCHE.DAT").c_str(), 0200);
    // Opening a FIFO for reading normally blocks until a writer comes, and none comes here, so a
    // plain open would hang the start.
    mkfifo((home + "/ZKM_PLAN.DAT").c_str(), 0600);
    // No faked date here: libfaketime's shared objects, made by root's setpriv, would be
    // closed to nobody.
    std::vector<std::string> argv = {bin_path("zkmanag"), "/T"};
    // Root can read a file whatever its mode, so as root the test hands the home and its entries
    // to user 65534 and runs the program as that user.
    if (geteuid() == 0) {
        argv.front() = bin_path_for_others("zkmanag");
        for (const auto& entry : fs::directory_iterator(home))
            ASSERT_EQ(lchown(entry.path().c_str(), 65534, 65534), 0);
        ASSERT_EQ(chown(home.c_str(), 65534, 65534), 0);
        // setpriv changes the user and groups and then executes the rest of its arguments, so it
        // must stand before the program's path.
        argv.insert(argv.begin(),
                    {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
    }
    TermSession t(argv, {"ZK_DISPLAY=term", "ZK_HOME=" + home, "HOME=" + home,
                         "ZK_LOADER_FD=", "ZK_LOADER_PID="});
    ASSERT_TRUE(t.wait_until([&] { return shown(t, "Permission denied"); })) << t.row(9);
    EXPECT_TRUE(shown(t, "ZKM_SCHE.DAT"));
    t.settle();
    t.send(" ");
    ASSERT_TRUE(t.wait_until([&] { return shown(t, "is a FIFO, not a file"); })) << t.row(9);
    t.settle();
    t.send(" ");
    ASSERT_TRUE(t.wait_until([&] { return shown(t, "Today"); })) << t.row(1);
    EXPECT_EQ(t.row(4).find("secret"), std::string::npos);
    t.settle();
    t.send("q");
    EXPECT_EQ(t.wait_exit(), 0);
    chmod((home + "/ZKM_SCHE.DAT").c_str(), 0600);
    EXPECT_EQ(read_file(home + "/ZKM_SCHE.DAT"), schedule_line("2026/12/20 secret"));
    EXPECT_TRUE(fs::is_fifo(home + "/ZKM_PLAN.DAT"));
}

// Both copies start before either has saved, so neither knows the other's entry. The first writes
// its own and ends; the second then meets a changed file and quits through the merge notice.
// Simply writing its own version would drop the first entry.
TEST(DataSafety, TwoCopiesOnOneHomeBothKeepTheirEntries) {
    const std::string home = temp_home();
    TermSession first = start_manager(home, "/T");
    TermSession second = start_manager(home, "/T");
    add_entry(first, "from the first");
    add_entry(second, "from the second");
    first.send("q");
    EXPECT_EQ(first.wait_exit(), 0);
    quit_through_merge_notice(second);
    EXPECT_EQ(second.wait_exit(), 0);
    EXPECT_EQ(read_file(home + "/ZKM_SCHE.DAT"), schedule_line("2026/12/21 from the first") +
                                                     schedule_line("2026/12/21 from the second"));
}

}  // namespace

namespace {

// Paths given relative to where the program was started name the same files after the
// programs change to their home directory.
TEST(DataSafety, RelativePathsNameTheFilesWhereTheProgramWasStarted) {
    const std::string home = temp_home();
    const std::string work = temp_home();
    std::ofstream(work + "/book.dat", std::ios::binary) << record("abe") + record("ban") + kEnd;
    // The shell enters work before the program starts, so book.dat is relative to work while
    // ZK_HOME points elsewhere. exec replaces the shell, so the exit status is the program's own.
    TermSession t({"/bin/sh", "-c", "cd " + work + " && exec " + bin_path("zkmadd")},
                  {"ZK_DISPLAY=term", "ZK_HOME=" + home, "ZKM_ADD=book.dat", "ZKDEF=", "ZKM_DAT="});
    ASSERT_TRUE(t.wait_until([&] { return shown(t, "DA:  1/  2"); })) << t.row(14);
    t.settle();
    t.send("d");
    t.settle();
    t.send("y");
    ASSERT_TRUE(t.wait_until([&] { return shown(t, "DA:  1/  1"); }));
    t.settle();
    t.send("q");
    ASSERT_TRUE(t.wait_until([&] { return shown(t, "データーを書き込みます"); }));
    t.settle();
    t.send("y");
    EXPECT_EQ(t.wait_exit(), 0);
    EXPECT_EQ(read_file(work + "/book.dat"), record("ban") + kEnd);
    EXPECT_FALSE(fs::exists(home + "/book.dat"));
}

}  // namespace
