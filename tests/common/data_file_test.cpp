// Data files on a real file system: what is refused, what a save keeps of the user's set-up,
// merges with changes made elsewhere, rescue files and the leftovers of killed saves.
#include "data_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/files.h"
#include "support/scratch.h"

namespace fs = std::filesystem;

namespace {

// Each unit keeps its line end, and a last line without one becomes a unit too: "a\nb" gives "a\n"
// and "b". Nothing is lost, so join_lines gives back the same bytes. It accepts any input; the
// variants further down add a refusal or a side effect.
bool split_lines(std::string_view bytes, Units& units) {
    units.clear();
    while (!bytes.empty()) {
        const std::size_t lf = bytes.find('\n');
        const std::size_t n = lf == std::string_view::npos ? bytes.size() : lf + 1;
        units.emplace_back(bytes.substr(0, n));
        bytes.remove_prefix(n);
    }
    return true;
}

std::string join_lines(const Units& units) {
    std::string out;
    for (const std::string& u : units) out += u;
    return out;
}

// 1024 is the largest size in bytes that a load accepts and a save may produce. The last flag
// makes saves leave the file without write permission.
const FileKind kLines{split_lines, join_lines, 1024, false};
const FileKind kReadOnlyLines{split_lines, join_lines, 1024, true};

// Rewrites the file in place and follows links, so an existing file keeps its inode and mode. The
// stream is a temporary that closes at the end of the statement, so the bytes can be read back on
// the next line.
void write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// lstat looks at a link itself, not at its target. For a path that does not exist the zeroed
// struct is what the caller gets, so two looks at a missing file compare equal.
struct stat stat_of(const std::string& path) {
    struct stat st {};
    lstat(path.c_str(), &st);
    return st;
}

bool is_root() {
    return geteuid() == 0;
}

// Gives each test a folder of its own that also serves as the home, where a rescue copy goes when
// the data file's folder cannot be written. Members are constructed before SetUp runs, so the
// reset already happens under the overridden environment.
class DataFileTest : public testing::Test {
  protected:
    void SetUp() override { data_files_reset(); }

    // Loads, changes nothing else, and saves ours over it.
    SaveResult load_and_save(const std::string& path, const std::string& ours,
                             const FileKind& kind = kLines) {
        // EXPECT rather than ASSERT, as an ASSERT returns without a value and this method returns
        // one. The load has to succeed for a missing file too, since the callers also save to new
        // paths and through dangling links.
        DataFile file;
        std::string bytes;
        EXPECT_TRUE(data_file_load(file, path.c_str(), kind, bytes));
        return data_file_save(file, ours, kind);
    }

    // Declared before the two overrides because their initialisers use its path; it is also
    // destroyed after them.
    TempDir dir_;
    EnvOverride home_{"ZK_HOME", dir_.path().c_str()};
    EnvOverride state_{"XDG_STATE_HOME", (dir_ / "state").c_str()};
};

TEST_F(DataFileTest, WhatCannotBeReadWholeIsRefusedWithItsReasonAndNeverWritten) {
    fs::create_directory(dir_ / "FOLDER.DAT");
    // Opening a FIFO for reading normally blocks until a writer comes, and here none ever does: a
    // load that opened it without checking its type first would hang the test.
    mkfifo((dir_ / "FIFO.DAT").c_str(), 0600);
    // One byte past the limit of kLines.
    write(dir_ / "LARGE.DAT", std::string(1025, 'x'));
    write(dir_ / "plain", "x");
    // The refusal goes by the type of what the link points to, not by the link being one.
    fs::create_symlink("/dev/null", dir_ / "DEVICE.DAT");
    struct Case {
        std::string name, reason;
    };
    for (const Case& c :
         {Case{"FOLDER.DAT", "is a folder, not a file"}, Case{"FIFO.DAT", "is a FIFO, not a file"},
          Case{"DEVICE.DAT", "is a device, not a file"},
          Case{"LARGE.DAT", "is larger than 1024 bytes"},
          Case{"plain/FILE.DAT", "cannot be read (Not a directory)"}}) {
        SCOPED_TRACE(c.name);
        const std::string path = dir_ / c.name;
        const auto before = stat_of(path);
        DataFile file;
        std::string bytes;
        EXPECT_FALSE(data_file_load(file, path.c_str(), kLines, bytes));
        EXPECT_TRUE(file.refused);
        EXPECT_EQ(file.reason, c.reason);
        // The refusal is stored in the DataFile, so a save after a failed load has to give the
        // same reason and leave the path alone.
        const SaveResult saved = data_file_save(file, "new\n", kLines);
        EXPECT_FALSE(saved.ok);
        EXPECT_EQ(saved.reason, c.reason);
        // A save that renamed a new file over the path would change the inode. For
        // "plain/FILE.DAT" both looks fail and compare zero with zero.
        EXPECT_EQ(stat_of(path).st_ino, before.st_ino);
        EXPECT_EQ(stat_of(path).st_mode, before.st_mode);
    }
    // A rewrite in place would keep inode and mode, so the contents are compared as well.
    EXPECT_EQ(read_file(dir_ / "LARGE.DAT"), std::string(1025, 'x'));
}

TEST_F(DataFileTest, AFileWithoutReadPermissionIsRefused) {
    if (is_root()) GTEST_SKIP() << "root reads every file";
    const std::string path = dir_ / "ZKM_SCHE.DAT";
    write(path, "entry\n");
    // Writable but not readable: a save could open this file, and with the empty contents below it
    // would wipe entries that the load never saw.
    chmod(path.c_str(), 0200);
    DataFile file;
    std::string bytes;
    EXPECT_FALSE(data_file_load(file, path.c_str(), kLines, bytes));
    EXPECT_EQ(file.reason, "cannot be read (Permission denied)");
    EXPECT_FALSE(data_file_save(file, "", kLines).ok);
    // Read permission has to come back before the test itself can look at the contents.
    chmod(path.c_str(), 0600);
    EXPECT_EQ(read_file(path), "entry\n");
}

TEST_F(DataFileTest, ASaveKeepsLinksModeAndTheReadOnlyBits) {
    const std::string target = dir_ / "real.dat";
    write(target, "old\n");
    chmod(target.c_str(), 0640);
    // The target is relative, so it is resolved against the link's folder and not the working
    // directory.
    fs::create_symlink("real.dat", dir_ / "LINK.DAT");
    ASSERT_TRUE(load_and_save(dir_ / "LINK.DAT", "new\n").ok);
    // Renaming a new file onto the link's own path would have put a plain file in its place and
    // left the target old.
    EXPECT_TRUE(fs::is_symlink(dir_ / "LINK.DAT"));
    EXPECT_EQ(read_file(target), "new\n");
    EXPECT_EQ(stat_of(target).st_mode & 07777, 0640u);

    // The target does not exist yet: the save has to create it where the link points, with mode
    // 0600 as a new file.
    fs::create_symlink("made.dat", dir_ / "DANGLING.DAT");
    ASSERT_TRUE(load_and_save(dir_ / "DANGLING.DAT", "first\n").ok);
    EXPECT_TRUE(fs::is_symlink(dir_ / "DANGLING.DAT"));
    EXPECT_EQ(read_file(dir_ / "made.dat"), "first\n");
    EXPECT_EQ(stat_of(dir_ / "made.dat").st_mode & 07777, 0600u);

    // Two names for one inode. Replacing either name by a rename would part them, so the new bytes
    // have to show under the other name and the link count has to stay 2.
    fs::create_hard_link(target, dir_ / "HARD.DAT");
    ASSERT_TRUE(load_and_save(dir_ / "HARD.DAT", "both\n").ok);
    EXPECT_EQ(read_file(target), "both\n");
    EXPECT_EQ(stat_of(target).st_nlink, 2u);
    // The copy kept while rewriting in place is gone once the rewrite is done, with its base
    // and record.
    EXPECT_TRUE(find_rescue_files(dir_ / "HARD.DAT").empty());
    for (const char* side : {".rescue", ".rescue.base", ".rescue.check"})
        EXPECT_FALSE(fs::exists(dir_ / ("HARD.DAT" + std::string(side)))) << side;

    // Only the write bits go: 0640 becomes 0440 for the existing file, and the 0600 of a new file
    // becomes 0400. The file still has its second name, which has to show the new bytes too.
    ASSERT_TRUE(load_and_save(target, "kept read-only\n", kReadOnlyLines).ok);
    EXPECT_EQ(stat_of(target).st_mode & 07777, 0440u);
    EXPECT_EQ(read_file(dir_ / "HARD.DAT"), "kept read-only\n");
    ASSERT_TRUE(load_and_save(dir_ / "NEW.DAT", "x\n", kReadOnlyLines).ok);
    EXPECT_EQ(stat_of(dir_ / "NEW.DAT").st_mode & 07777, 0400u);
    EXPECT_EQ(fs::directory_iterator(dir_.path())->path().string().find(".zktmp."),
              std::string::npos);
}

TEST_F(DataFileTest, ASaveKeepsTheOwnerAndGroup) {
    if (!is_root()) GTEST_SKIP() << "only root can give a file to another user";
    const std::string path = dir_ / "ZKMADD.DAT";
    write(path, "old\n");
    // A file newly created by root would belong to root, so a save that replaces the old one has
    // to hand over both ids. 65534 differs from root's 0.
    ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
    ASSERT_TRUE(load_and_save(path, "new\n").ok);
    EXPECT_EQ(stat_of(path).st_uid, 65534u);
    EXPECT_EQ(stat_of(path).st_gid, 65534u);
    EXPECT_EQ(read_file(path), "new\n");
}

TEST_F(DataFileTest, AFileInAFolderWeMayNotWriteIsRewrittenInPlace) {
    if (is_root()) GTEST_SKIP() << "root may write every folder";
    const std::string folder = dir_ / "locked";
    fs::create_directory(folder);
    write(folder + "/ZKM_SCHE.DAT", "old\n");
    // The folder can be read and entered, but nothing can be created or renamed in it, so no
    // temporary file can stand beside the data file. The file itself is still writable.
    chmod(folder.c_str(), 0500);
    const SaveResult saved = load_and_save(folder + "/ZKM_SCHE.DAT", "new\n");
    // Restored before the first ASSERT, which could leave the test early with a folder whose
    // contents cannot be deleted.
    chmod(folder.c_str(), 0700);
    ASSERT_TRUE(saved.ok) << saved.reason;
    EXPECT_EQ(read_file(folder + "/ZKM_SCHE.DAT"), "new\n");
    EXPECT_TRUE(find_rescue_files(folder + "/ZKM_SCHE.DAT").empty());
    // The copy went to the home, with its base and record; all three are gone again.
    for (const auto& entry : fs::directory_iterator(dir_.path()))
        EXPECT_EQ(entry.path().string().find(".rescue"), std::string::npos) << entry.path();
}

TEST_F(DataFileTest, ChangesMadeElsewhereSinceTheLoadAreMerged) {
    const std::string path = dir_ / "ZKM_SCHE.DAT";
    write(path, "a\nb\n");
    DataFile file;
    std::string bytes;
    ASSERT_TRUE(data_file_load(file, path.c_str(), kLines, bytes));
    write(path, "a\nb\nthere\n");
    // Against the base "a, b", ours drops b and adds here, while the file on disk has gained
    // there. The merge applies both: b goes, there stays in its place and here follows it.
    SaveResult saved = data_file_save(file, "a\nhere\n", kLines);
    ASSERT_TRUE(saved.ok);
    EXPECT_TRUE(saved.merged);
    EXPECT_EQ(read_file(path), "a\nthere\nhere\n");
    // The caller learns from written what really went to disk, which after a merge differs from
    // what it passed in.
    EXPECT_EQ(saved.written, read_file(path));
    // The merged file is the new base: the next save merges nothing.
    saved = data_file_save(file, "a\nthere\nhere\nmore\n", kLines);
    EXPECT_TRUE(saved.ok);
    EXPECT_FALSE(saved.merged);
}

// A save never makes a file that the next load could not read whole: changes merged with a
// file that grew meanwhile are refused (the caller keeps them in a rescue file).
TEST_F(DataFileTest, ASaveThatWouldPassTheReadLimitIsRefused) {
    const std::string path = dir_ / "ZKM_SCHE.DAT";
    write(path, "a\n");
    DataFile file;
    std::string bytes;
    ASSERT_TRUE(data_file_load(file, path.c_str(), kLines, bytes));
    // The file grows to 2 + 1001 = 1003 bytes and ours adds a line of 101. Each version fits in
    // 1024 by itself, but the merged 1104 bytes do not.
    const std::string grown = "a\n" + std::string(1000, 'x') + "\n";
    write(path, grown);
    const SaveResult saved = data_file_save(file, "a\n" + std::string(100, 'h') + "\n", kLines);
    EXPECT_FALSE(saved.ok);
    EXPECT_EQ(saved.reason, "would grow past 1024 bytes with these changes");
    EXPECT_EQ(read_file(path), grown);
}

// A writer that comes in between the check and the rename: the split runs during the merge,
// after the first look at the file, and plays that writer once.
std::string g_racing_path;
bool split_while_another_writes(std::string_view bytes, Units& units) {
    // The path is cleared after one write, so later splits only split. The units returned come
    // from the bytes passed in, which are already out of date by then.
    if (!g_racing_path.empty()) {
        write(g_racing_path, "a\nthere\nlate\n");
        g_racing_path.clear();
    }
    return split_lines(bytes, units);
}

TEST_F(DataFileTest, AWriterBetweenTheCheckAndTheRenameIsMergedToo) {
    const FileKind racing{split_while_another_writes, join_lines, 1024, false};
    const std::string path = dir_ / "ZKM_SCHE.DAT";
    write(path, "a\n");
    DataFile file;
    std::string bytes;
    ASSERT_TRUE(data_file_load(file, path.c_str(), racing, bytes));
    write(path, "a\nthere\n");
    // Set only after the load, as loading may split too and would use up the one write. The save
    // first sees "a, there"; during its merge late arrives, so it has to notice the second change
    // and merge again, or late would be lost.
    g_racing_path = path;
    ASSERT_TRUE(data_file_save(file, "a\nhere\n", racing).ok);
    EXPECT_EQ(read_file(path), "a\nthere\nlate\nhere\n");
}

// A false return says that the bytes cannot be taken apart; units is then left untouched.
bool split_refusing(std::string_view bytes, Units& units) {
    return bytes.find("broken") == std::string_view::npos && split_lines(bytes, units);
}

TEST_F(DataFileTest, AFileChangedBeyondMergingIsLeftAsItIs) {
    const FileKind strict{split_refusing, join_lines, 1024, false};
    const std::string path = dir_ / "ZKMADD.DAT";
    write(path, "a\n");
    DataFile file;
    std::string bytes;
    ASSERT_TRUE(data_file_load(file, path.c_str(), strict, bytes));
    write(path, "broken\n");
    // The base "a" splits but the file on disk does not, so there is nothing to merge with, and
    // overwriting it would destroy the other change.
    const SaveResult saved = data_file_save(file, "a\nb\n", strict);
    EXPECT_FALSE(saved.ok);
    EXPECT_EQ(saved.reason, "was changed elsewhere in a way that cannot be merged");
    EXPECT_EQ(read_file(path), "broken\n");
}

TEST_F(DataFileTest, RescueFilesAreNeverReplacedAndMergeBackOnlyWhatChanged) {
    const std::string path = dir_ / "ZKM_PLAN.DAT";
    write(path, "a\nb\n");
    // The arguments are the data path, the contents to keep and the base they were made from. The
    // first rescue adds first; the second drops a and adds second, and takes the next free number.
    EXPECT_EQ(write_rescue_file(path, "a\nb\nfirst\n", "a\nb\n"), path + ".rescue");
    EXPECT_EQ(write_rescue_file(path, "b\nsecond\n", "a\nb\n"), path + ".rescue.1");
    EXPECT_EQ(read_file(path + ".rescue"), "a\nb\nfirst\n");
    EXPECT_EQ(read_file(path + ".rescue.1.base"), "a\nb\n");
    // Its suffix is not a number, so the search must not list it.
    write(dir_ / "ZKM_PLAN.DAT.rescue.x", "not ours");
    const std::vector<std::string> found = find_rescue_files(path);
    ASSERT_EQ(found, (std::vector<std::string>{path + ".rescue", path + ".rescue.1"}));

    write(path, "a\nb\nelsewhere\n");
    std::string reason;
    // Each merge starts from the result of the one before: "a, b, elsewhere" gains first, then
    // loses a and gains second. The line from elsewhere is in neither rescue and survives, as it
    // is not in their bases either.
    for (const std::string& rescue : found)
        ASSERT_TRUE(merge_rescue_file(path, rescue, kLines, reason));
    EXPECT_EQ(read_file(path), "b\nelsewhere\nfirst\nsecond\n");
    EXPECT_TRUE(find_rescue_files(path).empty());
    EXPECT_FALSE(fs::exists(path + ".rescue.base"));
    EXPECT_FALSE(fs::exists(path + ".rescue.check"));
    EXPECT_FALSE(fs::exists(path + ".rescue.1.check"));
}

TEST_F(DataFileTest, ARescueWithoutItsBaseDropsNothingAndAFailedMergeKeepsIt) {
    const std::string path = dir_ / "ZKM_SCHE.DAT";
    write(path, "a\nb\n");
    // With no base there is no telling whether a was deleted or came later, so a stays. b is
    // already there and is not doubled; only c is added.
    write(path + ".rescue", "b\nc\n");
    std::string reason;
    ASSERT_TRUE(merge_rescue_file(path, path + ".rescue", kLines, reason));
    EXPECT_EQ(read_file(path), "a\nb\nc\n");

    // A folder at the data path makes the merge fail; the rescue then holds the only copy of d and
    // has to stay.
    fs::remove(path);
    fs::create_directory(path);
    write(path + ".rescue", "d\n");
    EXPECT_FALSE(merge_rescue_file(path, path + ".rescue", kLines, reason));
    EXPECT_EQ(reason, "is a folder, not a file");
    EXPECT_EQ(read_file(path + ".rescue"), "d\n");
}

// Units of four bytes ("abc\n"): a file of them is whole when its size is a multiple of four.
bool whole_units(std::string_view bytes, std::string& damage) {
    // Empty input counts as whole here, so the "is empty" expected further down has to come from
    // the check itself.
    if (bytes.size() % 4 == 0) return true;
    // Example: the 6 bytes of "abc\nde" give 6 / 4 = 1 whole unit and 6 % 4 = 2 bytes.
    damage = "cut short: " + std::to_string(bytes.size() / 4) + " whole units and " +
             std::to_string(bytes.size() % 4) + " bytes";
    return false;
}

const FileKind kUnits{split_lines, join_lines, 1024, false, whole_units};

TEST_F(DataFileTest, ARescueFileAppearsWithItsBaseAndRecordWhichNoSearchListsAsRescues) {
    const std::string path = dir_ / "ZKM_SCHE.DAT";
    // Left by a rescue file removed by hand: they belong to no rescue file now.
    write(path + ".rescue.base", "stale\n");
    write(path + ".rescue.check", "stale\n");
    ASSERT_EQ(write_rescue_file(path, "abc\nnew\n", "abc\n"), path + ".rescue");
    EXPECT_EQ(read_file(path + ".rescue.base"), "abc\n");
    const std::string record = read_file(path + ".rescue.check");
    // rfind with position 0 matches only at the start. The record notes the sizes: 8 bytes for
    // "abc\nnew\n" and 4 for the base "abc\n".
    EXPECT_EQ(record.rfind("zk rescue record 1\nrescue 8 ", 0), 0u) << record;
    EXPECT_NE(record.find("\nbase 4 "), std::string::npos) << record;
    EXPECT_EQ(find_rescue_files(path), std::vector<std::string>{path + ".rescue"});
    EXPECT_TRUE(check_rescue_file(path + ".rescue", kUnits).sound);

    remove_rescue_file(path + ".rescue");
    for (const char* side : {".rescue", ".rescue.base", ".rescue.check"})
        EXPECT_FALSE(fs::exists(path + side)) << side;
}

struct RescueCase {
    const char* name;
    bool record;               // written by write_rescue_file, else by an older version
    std::string rescue, base;  // as they are on disk at the next start
    std::string damage;        // empty: sound
};

// Adds a RescueCase to each run and takes the folder, the environment and the reset from
// DataFileTest.
class RescueCheckTest : public DataFileTest, public testing::WithParamInterface<RescueCase> {};

// What was written: "abc\ndef\n" made from the base "abc\n".
TEST_P(RescueCheckTest, OnlyWholeRescuesAsWrittenAreMergedAndTheDamagedAreLeftAsTheyAre) {
    const RescueCase& c = GetParam();
    const std::string path = dir_ / "ZKM_SCHE.DAT";
    const std::string rescue = path + ".rescue";
    // The data file equals the base, so merging a sound rescue has to yield the very bytes of the
    // rescue.
    write(path, "abc\n");
    if (c.record) {
        ASSERT_EQ(write_rescue_file(path, "abc\ndef\n", "abc\n"), rescue);
        // "gone" is a marker, not contents: the base file is deleted instead of written.
        if (c.base == "gone") {
            fs::remove(rescue + ".base");
        } else {
            write(rescue + ".base", c.base);
        }
        // The expected damage picks this case. The replacement lacks the heading line that a
        // written record starts with.
        if (c.damage == "its record file cannot be read") write(rescue + ".check", "rescue 8\n");
    } else {
        write(rescue + ".base", c.base);
    }
    // Comes after write_rescue_file, so the record still describes the original 8 bytes while the
    // file holds those of the case.
    write(rescue, c.rescue);

    // Checked before merging, since a successful merge removes the rescue and its record.
    const RescueCheck check = check_rescue_file(rescue, kUnits);
    EXPECT_EQ(check.sound, c.damage.empty());
    EXPECT_EQ(check.damage, c.damage);
    std::string reason;
    const bool merged = merge_rescue_file(path, rescue, kUnits, reason);
    EXPECT_EQ(merged, c.damage.empty());
    if (merged) {
        EXPECT_EQ(read_file(path), c.rescue);
        EXPECT_FALSE(fs::exists(rescue));
        EXPECT_FALSE(fs::exists(rescue + ".check"));
    } else {
        EXPECT_EQ(reason, "its rescue file is damaged (" + c.damage + ")");
        EXPECT_EQ(read_file(path), "abc\n");
        EXPECT_EQ(read_file(rescue), c.rescue);
    }
}

// The cases differ in what can reveal the damage. A cut in mid-unit is reported by whole_units
// even where a record exists. "abc\n" is a whole unit, so only the recorded size shows that 4 of 8
// bytes are left. "abc\nxyz\n" has the right size and whole units, so the record has to tell more
// than a length.
INSTANTIATE_TEST_SUITE_P(
    Cases, RescueCheckTest,
    testing::Values(
        RescueCase{"AsWritten", true, "abc\ndef\n", "abc\n", ""},
        RescueCase{"CutMidUnit", true, "abc\nde", "abc\n", "cut short: 1 whole units and 2 bytes"},
        RescueCase{"CutOnAUnit", true, "abc\n", "abc\n", "cut short: 4 of the 8 bytes written"},
        RescueCase{"Longer", true, "abc\ndef\nghi\n", "abc\n", "holds 12 bytes, not the 8 written"},
        RescueCase{"Changed", true, "abc\nxyz\n", "abc\n", "its bytes are not those written"},
        RescueCase{"BaseNotAsRecorded", true, "abc\ndef\n", "ab",
                   "its base file is not as written (cut short: 2 of the 4 bytes written)"},
        RescueCase{"BaseGone", true, "abc\ndef\n", "gone", "its base file is gone"},
        RescueCase{"RecordUnreadable", true, "abc\ndef\n", "abc\n",
                   "its record file cannot be read"},
        RescueCase{"OlderVersionWhole", false, "abc\ndef\n", "abc\n", ""},
        RescueCase{"OlderVersionCut", false, "abc\nd", "abc\n",
                   "cut short: 1 whole units and 1 bytes"},
        RescueCase{"OlderVersionEmpty", false, "", "abc\n", "is empty"}),
    [](const testing::TestParamInfo<RescueCase>& p) { return p.param.name; });

// Bytes that were odd already in the data file (here: not whole units) are written as they
// were; the record tells that they are what was written.
TEST_F(DataFileTest, ARescueAsItsRecordSaysIsMergedEvenWhenItsFileWasOddAlready) {
    const std::string path = dir_ / "ZKM_SCHE.DAT";
    write(path, "ab\n");
    const std::string rescue = write_rescue_file(path, "ab\ncd\n", "ab\n");
    // 6 bytes leave 2 over a whole unit, which whole_units would report if there were no record to
    // match.
    EXPECT_TRUE(check_rescue_file(rescue, kUnits).sound);
    std::string reason;
    ASSERT_TRUE(merge_rescue_file(path, rescue, kUnits, reason)) << reason;
    EXPECT_EQ(read_file(path), "ab\ncd\n");
}

TEST_F(DataFileTest, ADamagedRescueIsPutAsideWithItsBaseAndRecordUnderANameNeverOffered) {
    const std::string path = dir_ / "ZKM_SCHE.DAT";
    // Takes the first name, so the new one has to move on to ".damaged.1" instead of replacing it.
    write(path + ".rescue.damaged", "put aside before");
    const std::string rescue = write_rescue_file(path, "abc\ndef\n", "abc\n");
    // Done after the record was written, so the rescue no longer matches it.
    write(rescue, "abc\nd");
    EXPECT_EQ(put_rescue_file_aside(rescue), path + ".rescue.damaged.1");
    EXPECT_EQ(read_file(path + ".rescue.damaged"), "put aside before");
    EXPECT_EQ(read_file(path + ".rescue.damaged.1"), "abc\nd");
    EXPECT_EQ(read_file(path + ".rescue.damaged.1.base"), "abc\n");
    EXPECT_TRUE(fs::exists(path + ".rescue.damaged.1.check"));
    for (const char* side : {".rescue", ".rescue.base", ".rescue.check"})
        EXPECT_FALSE(fs::exists(path + side)) << side;
    EXPECT_TRUE(find_rescue_files(path).empty());
    // The rescue has already been moved, so a second call finds nothing and returns an empty name.
    EXPECT_EQ(put_rescue_file_aside(rescue), "");
}

TEST_F(DataFileTest, ALoadRemovesTheTemporaryFilesOfKilledSavesOnly) {
    const std::string path = dir_ / "ZKM_SCHE.DAT";
    write(path, "a\n");
    // The number after ".zktmp." is the process id of the writer. This one is far above what Linux
    // hands out, so no running process can have it.
    const std::string dead = path + ".zktmp.999999999.Ab12Cd";
    // A temporary file of one of this data file's rescues, which the same load has to clear as
    // well.
    const std::string rescue_temp = path + ".rescue.1.zktmp.999999999.Ab12Cd";
    // Being written now by a program that is running (this test's parent stands for it).
    const std::string fresh = path + ".zktmp." + std::to_string(getppid()) + ".Ef34Gh";
    const std::string other = dir_ / "ZKM_PLAN.DAT.zktmp.999999999.Ab12Cd";
    // No process id can be read from this name, so it stays although it is as old as the dead
    // ones.
    const std::string odd = path + ".zktmp.notapid";
    for (const std::string& f : {dead, rescue_temp, fresh, other, odd}) write(f, "a\n");
    const timeval old_times[2] = {{1000000000, 0}, {1000000000, 0}};
    // These four get times long past; fresh keeps the present one and also names a live process.
    for (const std::string& f : {dead, rescue_temp, other, odd}) utimes(f.c_str(), old_times);

    DataFile file;
    std::string bytes;
    ASSERT_TRUE(data_file_load(file, path.c_str(), kLines, bytes));
    EXPECT_FALSE(fs::exists(dead));
    EXPECT_FALSE(fs::exists(rescue_temp));
    EXPECT_TRUE(fs::exists(fresh));
    EXPECT_TRUE(fs::exists(other));  // another file's: its own load clears it
    EXPECT_TRUE(fs::exists(odd));
}

}  // namespace
