// The schedule store: loading the files into sorted 80-byte lines, the lookups, the three
// changes, and the files written back at the end, byte for byte.
#include "store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <numeric>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "config.h"
#include "data_file.h"
#include "file_notice.h"
#include "keys.h"
#include "sjis.h"
#include "support/files.h"
#include "support/headless_host.h"
#include "support/key_codes.h"
#include "support/scratch.h"
#include "support/screen_cells.h"
#include "txt.h"

namespace fs = std::filesystem;

namespace {

using namespace test_keys;

// A line as the images hold it: the text, blanks to 78 bytes, CR LF.
std::string row(const std::string& text) {
    // The subtraction is unsigned, so text must be at most 78 bytes; a longer one would wrap round
    // to a huge count and throw. "1994/03/05 a" has 12 bytes, so it gets 66 blanks and the line
    // comes to 80 bytes.
    return text + std::string(kLineText - text.size(), ' ') + "\r\n";
}

// Distinct lines "1994/01/01 0001" and on, in ascending order.
std::string numbered_rows(int first, int count) {
    std::string rows;
    char text[32];
    for (int i = first; i < first + count; ++i) {
        std::snprintf(text, sizeof text, "1994/01/01 %05d", i);
        rows += row(text);
    }
    return rows;
}

// Builds the line with the program's own make_line, while row() spells the same form out by hand.
// Changes go in through line_text and expected files are written with row, so a slip in make_line
// shows up as a difference.
std::string line_text(const char* text) {
    uint8_t line[kLineSize];
    make_line(text, line);
    // The length is passed explicitly because the 80 bytes are a fixed-size record, not a
    // terminated string.
    return std::string(reinterpret_cast<const char*>(line), kLineSize);
}

// Gives a view into the string, not a copy. A temporary passed straight into a call such as
// append_line(index, line_bytes(line_text("..."))) lives until that statement ends; a pointer kept
// longer than its string would dangle.
const uint8_t* line_bytes(const std::string& line) {
    return reinterpret_cast<const uint8_t*>(line.data());
}

// Answers the program's key waits one key at a time, as a user would; seen, when set, runs
// before each answer.
void answer(std::vector<uint16_t> keys, std::function<void()> seen = nullptr) {
    // The handler owns the keys and its position in them, and is mutable so that next advances
    // from one wait to the next. It stays installed after answer returns, until another call or
    // TearDown replaces it.
    pc98::headless_set_idle([keys = std::move(keys), seen = std::move(seen),
                             next = std::size_t{0}](pc98::Machine& m) mutable {
        // The idle handler may run while an earlier key is still queued. Answering then would use
        // up the script too early and call seen for a wait that is not one.
        if (!m.keys.empty()) return;
        // On failure the macro returns from the handler before a key is pushed, so a script that
        // is too short is reported here instead of reading past the end of keys.
        ASSERT_LT(next, keys.size()) << "more key waits than answers";
        // Runs before the key is queued, so it sees the screen exactly as the user would when
        // asked.
        if (seen) seen();
        const uint16_t key = keys[next++];
        // A key code holds two bytes that are pushed separately, the high one first: 0x1071 goes
        // in as 0x10 and 0x71.
        pc98::machine_push_key(static_cast<uint8_t>(key >> 8), static_cast<uint8_t>(key));
    });
}

// Gives each test a fresh machine, configuration and store, and a temporary home folder. The
// pattern is to write files, load them, change the image, save, and compare the bytes on disk.
class StoreTest : public testing::Test {
  protected:
    void SetUp() override {
        pc98::machine_reset();
        config_reset();
        store_reset();
        data_files_reset();
    }
    void TearDown() override {
        // The handler can hold references to locals of the test body, which are gone by now, so it
        // is removed before anything else runs.
        pc98::headless_set_idle(nullptr);
        // A limit of 0 brings back the real one. The limits are set per image and would otherwise
        // carry over into the next test in the same process.
        for (int index : {kImageSchedule, kImagePersonalEvent, kImagePlan})
            set_image_line_limit_for_tests(index, 0);
        store_reset();
    }

    std::string write(const std::string& name, const std::string& bytes) {
        const std::string path = (home_ / name).string();
        // Binary mode keeps CR LF, zero bytes and end marks as given. The stream is a temporary,
        // so the file is flushed and closed at the end of this statement, before a test loads or
        // resizes it.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    std::string read(const std::string& name) const { return read_file(home_ / name); }

    std::vector<std::string> folder() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(home_))
            names.push_back(entry.path().filename().string());
        // A directory is listed in no particular order, so the names are sorted to compare with a
        // fixed list. Sub-folders appear by name and are not entered.
        std::sort(names.begin(), names.end());
        return names;
    }

    TempHome temp_{"ZKM_SCH", "ZKM_PEV", "ZKM_PLA", "ZKM_EVE"};
    // Must stay declared after temp_: members are initialised in the order of their declaration,
    // and this one reads temp_'s path.
    fs::path home_ = temp_.path();
};

TEST_F(StoreTest, LoadCutsPadsAndSortsLinesAndWritesThemBack) {
    const std::string kanji = "\x88\x9f";  // a two-byte character across the 78-byte limit
    std::string file;
    file += "1994/03/07 c\r\n";
    file += "1994/03/05 dentist 10:00\r\n";
    // 11 bytes of date and blank plus 89 make 100, so the cut to 78 leaves 67 of the x's.
    file += "1994/03/06 " + std::string(89, 'x') + "\r\n";
    file += "1994/03/08 " + std::string(140, 'y') + "\r\n";
    // An empty line is kept as a line of 78 blanks. A blank sorts before any digit, so it comes
    // first in the saved file.
    file += "\r\n";
    // The zero byte ends the line's text, so "hidden" is dropped. It is added as a separate string
    // because a zero inside a literal would end the literal when it is converted.
    file += "1994/03/09 z" + std::string(1, '\0') + "hidden\r\n";
    file += "1994/03/04 bare LF\n";
    // 11 + 66 bytes fill 77, so the character would take bytes 78 and 79. It is dropped whole
    // instead of being split, and a blank fills byte 78.
    file += "1994/03/10 " + std::string(66, 'k') + kanji + "\r\n";
    // The end mark inside a line cuts that line's text, yet the line after it is still loaded. The
    // mark is a separate char because "\x1aafter" would read the a and f as further hex digits.
    file += std::string("1994/03/11 q") + '\x1a' + "after the mark\r\n";
    file += "1994/03/03 no CR LF at the end";
    write("ZKM_SCHE.DAT", file);
    load_schedule_files();

    const FileImage& image = file_image(kImageSchedule);
    EXPECT_TRUE(image.has_data);
    EXPECT_EQ(image.lines, 10);
    EXPECT_EQ(image.used, 10 * kLineSize);
    EXPECT_TRUE(image.modified);  // the file was not in order
    EXPECT_FALSE(image_overflowed(kImageSchedule));

    write_schedule_files();
    std::string expected = row("");
    expected += row("1994/03/03 no CR LF at the end");
    expected += row("1994/03/04 bare LF");
    expected += row("1994/03/05 dentist 10:00");
    expected += row("1994/03/06 " + std::string(67, 'x'));
    expected += row("1994/03/07 c");
    expected += row("1994/03/08 " + std::string(67, 'y'));
    expected += row("1994/03/09 z");
    expected += row("1994/03/10 " + std::string(66, 'k'));
    expected += row("1994/03/11 q");
    EXPECT_EQ(read("ZKM_SCHE.DAT"), expected);
}

// Only the system limits a path: a home folder of more than 200 bytes loads, changes and
// saves its schedule like any other.
TEST_F(StoreTest, AHomeOfAnyLengthLoadsChangesAndSaves) {
    // Two folder names of 100 bytes each put the path beyond 200 bytes while each single name
    // stays within the usual limit for one name.
    const fs::path deep = home_ / std::string(100, 'h') / std::string(100, 'o');
    fs::create_directories(deep);
    ASSERT_GE(deep.string().size(), 200u);
    // Out of order on purpose: sorting marks the image as modified, and without that the save
    // would leave the file alone and prove nothing about writing to a long path.
    std::ofstream(deep / "ZKM_SCHE.DAT", std::ios::binary) << "1994/03/07 b\r\n1994/03/05 a\r\n";
    setenv("ZK_HOME", deep.c_str(), 1);
    load_schedule_files();
    const FileImage& image = file_image(kImageSchedule);
    EXPECT_EQ(image.path, (deep / "ZKM_SCHE.DAT").string());
    EXPECT_EQ(image.lines, 2);
    EXPECT_TRUE(image.modified);  // sorted on loading
    write_schedule_files();
    const std::string saved = read_file(deep / "ZKM_SCHE.DAT");
    EXPECT_EQ(saved, row("1994/03/05 a") + row("1994/03/07 b"));
}

struct OrderCase {
    const char* name;
    std::string file;
    int lines;
    bool has_data;
    bool modified;
};

// Joins the home folder and resets of StoreTest with one OrderCase for each run.
class LoadOrderTest : public StoreTest, public testing::WithParamInterface<OrderCase> {};

TEST_P(LoadOrderTest, ModifiedOnlyWhenTheOrderChanged) {
    const OrderCase& c = GetParam();
    write("ZKM_SCHE.DAT", c.file);
    load_schedule_files();
    const FileImage& image = file_image(kImageSchedule);
    EXPECT_EQ(image.lines, c.lines);
    EXPECT_EQ(image.has_data, c.has_data);
    EXPECT_EQ(image.modified, c.modified);
    EXPECT_FALSE(image_overflowed(kImageSchedule));
    // An image that did not change leaves its file as it was, short lines and all.
    write_schedule_files();
    // A modified image is written back sorted and padded, so it cannot equal the input and is not
    // compared here. For the others, a 14-byte line such as "1994/03/04 a" with CR LF must not
    // have grown to 80 bytes.
    if (!c.modified) {
        EXPECT_EQ(read("ZKM_SCHE.DAT"), c.file);
    }
}

// The name becomes part of the test's name, so it holds letters and digits only. Two equal lines
// do not count as a change of order, and a file of just four bytes counts as having no data at
// all.
INSTANTIATE_TEST_SUITE_P(
    Files, LoadOrderTest,
    testing::Values(
        OrderCase{"Sorted", "1994/03/04 a\r\n1994/03/05 b\r\n", 2, true, false},
        OrderCase{"Reversed", "1994/03/05 b\r\n1994/03/04 a\r\n", 2, true, true},
        OrderCase{"SameTextTwice", "1994/03/05 b\r\n1994/03/05 b\r\n", 2, true, false},
        // Bytes compare unsigned: a two-byte character sorts after ASCII.
        OrderCase{"KanjiAfterAscii", "1994/03/05 a\r\n1994/03/05 \x88\x9f\r\n", 2, true, false},
        OrderCase{"KanjiBeforeAscii", "1994/03/05 \x88\x9f\r\n1994/03/05 a\r\n", 2, true, true},
        OrderCase{"EndMark", "1994/03/05 b\r\n\x1a", 1, true, false},
        OrderCase{"FourBytes", "abc\n", 0, false, false}),
    [](const testing::TestParamInfo<OrderCase>& param) { return param.param.name; });

// loaded and reachable are separate because a load may fill an image further than adding can: the
// schedule under DOS_LIMITS:+ loads 799 lines, but adding stops at 798.
struct LimitCase {
    const char* name;
    int index;
    const char* file;
    bool dos_limits;  // else the image's line limit is loaded
    int loaded;       // lines a load takes
    int reachable;    // lines that adding can reach
};

class LimitTest : public StoreTest, public testing::WithParamInterface<LimitCase> {
  protected:
    void SetUp() override {
        // The base must run first: it resets the configuration, which would undo a dos_limits set
        // before it. The line limits are taken back in StoreTest::TearDown.
        StoreTest::SetUp();
        const LimitCase& c = GetParam();
        if (c.dos_limits)
            config().dos_limits = true;
        else
            set_image_line_limit_for_tests(c.index, c.loaded);
    }
};

TEST_P(LimitTest, LinesBeyondTheImageAreKeptAndWrittenAfterIt) {
    const LimitCase& c = GetParam();
    // In reverse order, so that the sort has the whole image to move.
    std::string file;
    // Two more lines than the image takes, highest number first. With room for 12 the file runs
    // from 14 down to 1: the image takes 14 to 3, and 2 and 1 stay outside it.
    for (int i = c.loaded + 2; i >= 1; --i) file += numbered_rows(i, 1);
    // Kept as the file had them, whatever their form.
    file += "1994/01/01 short tail line\n";
    write(c.file, file);
    load_schedule_files();

    const FileImage& image = file_image(c.index);
    EXPECT_EQ(image.lines, c.loaded);
    EXPECT_TRUE(image_overflowed(c.index));
    EXPECT_FALSE(image_has_room(c.index));

    // After the sort offset 0 holds number 3, the lowest of those loaded. The delete also marks
    // the image as changed, so that the save really writes.
    delete_line(c.index, 0);
    write_schedule_files();
    const std::size_t image_bytes = static_cast<std::size_t>(c.loaded) * kLineSize;
    EXPECT_EQ(read(c.file), numbered_rows(4, c.loaded - 1) + file.substr(image_bytes));
}

TEST_P(LimitTest, AnEndMarkAfterAFullImageIsNoOverflow) {
    const LimitCase& c = GetParam();
    // The image is exactly full and just the mark follows. Taking that byte for a further line
    // would report an overflow that is not there.
    write(c.file, numbered_rows(1, c.loaded) + "\x1a");
    load_schedule_files();
    EXPECT_EQ(file_image(c.index).lines, c.loaded);
    EXPECT_FALSE(image_overflowed(c.index));
}

TEST_P(LimitTest, AddingStopsWhereTheImageIsFull) {
    const LimitCase& c = GetParam();
    // Starts one line short of where adding ends. For the schedule under DOS_LIMITS:+ 797 lines
    // are loaded, the one added makes 798, and there is no room for another although a load could
    // hold 799.
    write(c.file, numbered_rows(1, c.reachable - 1));
    load_schedule_files();
    ASSERT_TRUE(image_has_room(c.index));
    append_line(c.index, line_bytes(line_text("1994/01/01 new")));
    EXPECT_EQ(file_image(c.index).lines, c.reachable);
    EXPECT_FALSE(image_has_room(c.index));
}

// Under DOS_LIMITS:+ the DOS program's blocks (adding stops two lines below their capacity),
// else the line limit, made small here.
INSTANTIATE_TEST_SUITE_P(
    Images, LimitTest,
    testing::Values(LimitCase{"DosSchedule", kImageSchedule, "ZKM_SCHE.DAT", true, 799, 798},
                    LimitCase{"DosPersonalEvent", kImagePersonalEvent, "ZKM_PEVT.DAT", true, 61,
                              61},
                    LimitCase{"DosPlan", kImagePlan, "ZKM_PLAN.DAT", true, 249, 248},
                    LimitCase{"Schedule", kImageSchedule, "ZKM_SCHE.DAT", false, 40, 40},
                    LimitCase{"PersonalEvent", kImagePersonalEvent, "ZKM_PEVT.DAT", false, 7, 7},
                    LimitCase{"Plan", kImagePlan, "ZKM_PLAN.DAT", false, 12, 12}),
    [](const testing::TestParamInfo<LimitCase>& param) { return param.param.name; });

TEST_F(StoreTest, UnderDosLimitsAFileBeyondTheReadBlockKeepsItsRestWhole) {
    config().dos_limits = true;
    // 122-byte lines: 524 of them end within 64000 bytes, the 525th runs past.
    std::string file;
    char text[32];
    for (int i = 1; i <= 600; ++i) {
        std::snprintf(text, sizeof text, "1994/02/01 %05d", i);
        // The date and number take 16 bytes, so 104 w's follow and CR LF makes 122.
        file += text + std::string(120 - std::strlen(text), 'w') + "\r\n";
    }
    write("ZKM_SCHE.DAT", file);
    load_schedule_files();
    // 524 lines are 63928 bytes and 525 would be 64050. The size of the block stops the load here,
    // well before the 799 lines that the image could take.
    EXPECT_EQ(file_image(kImageSchedule).lines, 524);
    EXPECT_TRUE(image_overflowed(kImageSchedule));

    delete_line(kImageSchedule, 0);
    write_schedule_files();
    std::string expected;
    // Lines that were in the image come back cut to their first 78 bytes and padded to the 80-byte
    // form. Counting starts at 2 because the first line was deleted.
    for (int i = 2; i <= 524; ++i) expected += row(file.substr((i - 1) * 122, kLineText));
    EXPECT_EQ(read("ZKM_SCHE.DAT"), expected + file.substr(524 * 122));
}

// A file of 2 GB (three lines, then a hole) is more than is read: its first lines are shown,
// it is never written, and its changes go to a rescue file; all of it at once.
TEST_F(StoreTest, AFileTooLargeToReadWholeIsNeverWrittenBackAndItsChangesGoToARescueFile) {
    const std::string lines = numbered_rows(1, 3);
    const std::string path = write("ZKM_SCHE.DAT", lines);
    const std::uintmax_t size = std::uintmax_t{2} << 30;
    // Growing the file this way leaves a hole that reads as zero bytes, so the test need not write
    // 2 GB.
    fs::resize_file(path, size);
    const auto started = std::chrono::steady_clock::now();
    load_schedule_files();
    // The hole's zero bytes, up to where the read stopped, are one line without text.
    EXPECT_EQ(file_image(kImageSchedule).lines, 4);
    EXPECT_TRUE(image_overflowed(kImageSchedule));
    EXPECT_FALSE(image_has_room(kImageSchedule));

    // The line made from the zero bytes is blank and sorts to offset 0, so offset 80 is the line
    // numbered 00001. The rescue file is checked at that same offset.
    replace_line(kImageSchedule, kLineSize, line_bytes(line_text("1994/01/01 changed")));
    // One key is enough: the save asks no question and waits once. A second wait would fail the
    // test.
    answer({kSpace});
    write_schedule_files();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_LT(seconds, 5.0);
    EXPECT_EQ(fs::file_size(path), size);
    std::ifstream in(path, std::ios::binary);
    // Reads back just the 240 bytes written at the start; together with the unchanged size this
    // shows that the file was left alone without reading 2 GB.
    std::string start(lines.size(), '\0');
    in.read(start.data(), static_cast<std::streamsize>(start.size()));
    EXPECT_EQ(start, lines);
    ASSERT_EQ(find_rescue_files(path), std::vector<std::string>{path + ".rescue"});
    EXPECT_EQ(read("ZKM_SCHE.DAT.rescue").substr(kLineSize, kLineSize), row("1994/01/01 changed"));
}

// What the long options say of each file an image holds only in part; they then do nothing.
TEST_F(StoreTest, FilesHeldInPartAreNamedWithWhyAndWhatTheOptionDoesNot) {
    struct Case {
        const char* name;
        bool dos_limits;
        int personal_event_limit;  // 0: the real one
        const char* file;
        std::string bytes;
        std::uintmax_t size;  // a hole to this size after the bytes; 0: none
        std::string said;     // after the path
    };
    const std::string events(40100, 'e');
    // In the case that is too large once written, the file is exactly at the limit of 134217728
    // bytes. Its first line has 8 bytes and would be saved with 80, so the file would grow by 72.
    // Files of lines are reported by their number of lines, the event file by its bytes.
    for (const Case& c : {
             Case{"more lines than DOS_LIMITS:+ allows", true, 0, "ZKM_SCHE.DAT",
                  numbered_rows(1, 8000), 0,
                  " holds 8000 lines, more than the 799 that DOS_LIMITS:+ allows; nothing is "
                  "exported\n"},
             Case{"more lines than the program holds", false, 5, "ZKM_PEVT.DAT",
                  numbered_rows(1, 7), 0,
                  " holds 7 lines, more than the 5 that the program holds; nothing is exported\n"},
             Case{"an event file beyond DOS_LIMITS:+", true, 0, "ZKM_EVET.DAT", events, 0,
                  " holds 40100 bytes, more than the 40000 that DOS_LIMITS:+ allows; nothing is "
                  "exported\n"},
             Case{"a file larger than is read", false, 0, "ZKM_EVET.DAT", "03/05 x\r\n",
                  std::uintmax_t{kLargestFile} + 1,
                  " whole: it is larger than 134217728 bytes; nothing is exported\n"},
             // Written back with 80-byte lines, the one line taken would make it too large.
             Case{"a file too large once written", false, 1, "ZKM_PEVT.DAT", "M/01 x\r\nM/02 y\r\n",
                  std::uintmax_t{kLargestFile},
                  " whole: it would be larger than 134217728 bytes with its lines made 80 bytes "
                  "long; nothing is exported\n"},
             Case{"without DOS_LIMITS:+ all fits", false, 0, "ZKM_SCHE.DAT",
                  numbered_rows(1, 8000) + events, 0, ""},
         }) {
        SCOPED_TRACE(c.name);
        config().dos_limits = c.dos_limits;
        // Set anew for each case, because 0 also takes back the small limit of the case before.
        set_image_line_limit_for_tests(kImagePersonalEvent, c.personal_event_limit);
        const std::string path = write(c.file, c.bytes);
        if (c.size) fs::resize_file(path, c.size);
        load_schedule_files();
        // Capturing starts after the load, so just the words of tell_files_held_in_part are
        // compared.
        testing::internal::CaptureStderr();
        const bool told = tell_files_held_in_part("nothing is exported");
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(told, !c.said.empty());
        EXPECT_EQ(said, c.said.empty()
                            ? ""
                            : "zkmanag: " + (c.size ? "cannot use " + path : path) + c.said);
        // Holding a file in part does not by itself forbid writing it: with 7 lines and room for 5
        // the rest can be put back after the image. The personal event file is closed to writing
        // only in the case where its saved form would pass the size limit.
        EXPECT_EQ(store().writable[kImagePersonalEvent],
                  std::string(c.file) != "ZKM_PEVT.DAT" || c.size == 0);
        // All cases share one home folder, so a file left behind would be loaded and reported
        // again in the next case.
        fs::remove(path);
    }
}

// Without DOS_LIMITS:+ a file far beyond the DOS program's blocks is held whole; edits and a
// save give every line back, byte for byte.
TEST_F(StoreTest, ATwentyThousandLineFileLoadsWholeEditsAndSavesByteForByte) {
    write("ZKM_SCHE.DAT", numbered_rows(1, 20000));
    load_schedule_files();
    const FileImage& image = file_image(kImageSchedule);
    EXPECT_EQ(image.lines, 20000);
    EXPECT_FALSE(image_overflowed(kImageSchedule));
    EXPECT_FALSE(image.modified);
    ASSERT_TRUE(image_has_room(kImageSchedule));

    delete_line(kImageSchedule, 0);
    // With 00001 deleted, number 10001 is the 10000th line and starts at 9999 * 80 = 799920.
    const int line = image_find_line(kImageSchedule, 0, "1994/01/01 10001");
    EXPECT_EQ(line, 9999 * kLineSize);
    replace_line(kImageSchedule, line, line_bytes(line_text("1994/01/01 10001 edited")));
    // This line sorts to the very front, so every line after it moves down by 80 bytes. The lookup
    // that follows must give the new offset, not one remembered from before the insertion.
    append_line(kImageSchedule, line_bytes(line_text("1994/01/01 00001 again")));
    EXPECT_EQ(image_find_line(kImageSchedule, 0, "1994/01/01 10001"), 10000 * kLineSize);
    write_schedule_files();
    // The 9999 lines from 2 end at 10000, then comes the edited line, and the 9999 lines from
    // 10002 end at 20000.
    EXPECT_EQ(read("ZKM_SCHE.DAT"), row("1994/01/01 00001 again") + numbered_rows(2, 9999) +
                                        row("1994/01/01 10001 edited") +
                                        numbered_rows(10002, 9999));
}

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A million lines, ten a day, in order, as a save writes them.
std::string million_lines() {
    std::string rows;
    rows.reserve(std::size_t{1000000} * kLineSize);
    char text[40];
    for (int i = 0; i < 1000000; ++i) {
        const int day = i / 10;
        std::snprintf(text, sizeof text, "%04d/%02d/%02d entry %d", 1900 + day / 372,
                      day / 31 % 12 + 1, day % 31 + 1, i % 10);
        rows += row(text);
    }
    return rows;
}

// The largest schedule file: it loads (read, split, sort, index) in well under a second, a
// lookup takes no time, and a save that merges with a change made elsewhere, a rescue file and
// its merge work at this size too. The times are printed; the bounds are generous, for a
// machine shared with other builds.
TEST_F(StoreTest, AMillionLinesLoadAtOnceAndSaveMergeAndRescueWhole) {
    const std::string file = million_lines();
    const std::string path = write("ZKM_SCHE.DAT", file);
    auto started = std::chrono::steady_clock::now();
    load_schedule_files();
    char value[kValueSize];
    // The first lookup lies inside the measured time, so any index work put off until then counts
    // as part of the load.
    ASSERT_GT(image_find(kImageSchedule, 0, "2000/01/01", value, sizeof value), 0);
    const double load = seconds_since(started);
    EXPECT_EQ(file_image(kImageSchedule).lines, 1000000);
    EXPECT_FALSE(image_overflowed(kImageSchedule));
    EXPECT_FALSE(file_image(kImageSchedule).modified);
    EXPECT_FALSE(image_has_room(kImageSchedule));  // full

    started = std::chrono::steady_clock::now();
    int found = 0;
    for (int year = 1900; year < 2100; ++year) {
        char key[16];
        std::snprintf(key, sizeof key, "%04d/06/15", year);
        // The callback returns true each time so that the walk goes on through all entries of the
        // day: 200 years with ten entries each give 2000.
        for_each_entry(kImageSchedule, key, [&](int, const char*) { return ++found > 0; });
    }
    const double lookups = seconds_since(started);
    EXPECT_EQ(found, 2000);

    // Changed here and there: the save merges both.
    replace_line(kImageSchedule, 0, line_bytes(line_text("1999/12/31 edited here")));
    write("ZKM_SCHE.DAT", row("1900/01/01 added there") + file);
    answer({kSpace});
    started = std::chrono::steady_clock::now();
    write_schedule_files();
    const double save = seconds_since(started);
    const std::string saved = read("ZKM_SCHE.DAT");
    // "edited here" sorts before "entry 0" of the same day, since d comes before n. The edited
    // line therefore belongs exactly at this offset.
    const std::size_t day = file.find(row("1999/12/31 entry 0"));
    // The strings are about 80 MB each. Comparing them inside EXPECT_TRUE keeps a failure from
    // printing both.
    EXPECT_TRUE(saved == row("1900/01/01 added there") + file.substr(kLineSize, day - kLineSize) +
                             row("1999/12/31 edited here") + file.substr(day));

    started = std::chrono::steady_clock::now();
    // Offset 0 is now the line added elsewhere, which the merge brought into the image. Deleting
    // it and writing a rescue in place of a save leaves the change for offer_rescue_files to
    // apply, so the file must end up as saved without its first 80 bytes.
    delete_line(kImageSchedule, 0);
    rescue_schedule_images();
    answer({kY});
    EXPECT_TRUE(offer_rescue_files(schedule_rescue_targets()));
    const double rescue = seconds_since(started);
    EXPECT_EQ(read("ZKM_SCHE.DAT"), saved.substr(kLineSize));
    EXPECT_TRUE(find_rescue_files(path).empty());

    std::printf(
        "1,000,000 lines: load %.3f s, 200 days looked up %.6f s, save with a merge "
        "%.3f s, rescue and its merge %.3f s\n",
        load, lookups, save, rescue);
    // The load was timed with its first lookup, and the rescue covers both writing the rescue file
    // and merging it, so these bounds span several steps each.
    EXPECT_LT(load, 2.0);
    EXPECT_LT(lookups, 0.05);
    EXPECT_LT(save, 10.0);
    EXPECT_LT(rescue, 20.0);
}

TEST_F(StoreTest, LookupsWalkEveryEntryOfAKeyWithinTheUsedSize) {
    write("ZKM_SCHE.DAT",
          "1994/03/05 b\tx;note\r\n"
          "1994/03/04 other\r\n"
          "1994/03/05 a\r\n");
    write("ZKM_EVET.DAT", "03/05 event ;comment\r\nno key\r\n");
    load_schedule_files();

    // Steps through the entries of one key: image_find returns the offset to go on from, or 0 when
    // there are no more. The line offset is looked up from the same starting point, so both
    // results describe the same entry.
    auto walk = [](std::vector<std::string>* values, std::vector<int>* lines) {
        values->clear();
        lines->clear();
        char value[kValueSize];
        for (int offset = 0;;) {
            const int line = image_find_line(kImageSchedule, offset, "1994/03/05");
            const int next = image_find(kImageSchedule, offset, "1994/03/05", value, sizeof value);
            if (next == 0) return;
            values->push_back(value);
            lines->push_back(line);
            offset = next;
        }
    };
    std::vector<std::string> values;
    std::vector<int> lines;
    walk(&values, &lines);
    // The value keeps the leading blank and the padding; ";" ends it and tabs are dropped.
    EXPECT_EQ(values, (std::vector<std::string>{" a" + std::string(66, ' '), " bx"}));
    // After sorting, "1994/03/04 other" is at 0, entry a at 80 and entry b at 160.
    EXPECT_EQ(lines, (std::vector<int>{80, 160}));

    char text[kValueSize];
    // Returns the offset of the following line, and the text keeps its padding but not CR LF.
    EXPECT_EQ(image_read_line(kImageSchedule, 80, text), 160);
    EXPECT_EQ(std::string(text), "1994/03/05 a" + std::string(66, ' '));

    // The deleted last line's bytes are still in the buffer, past the used size.
    delete_line(kImageSchedule, 160);
    walk(&values, &lines);
    EXPECT_EQ(values.size(), 1u);

    EXPECT_GT(image_find(kImageEvent, 0, "03/05", text, sizeof text), 0);
    EXPECT_EQ(std::string(text), " event ");
    // There is no plan file here. Lookups in an empty image return 0, and reading a line also
    // empties the caller's text, which still held the event found before.
    EXPECT_EQ(image_find(kImagePlan, 0, "1994", text, sizeof text), 0);
    EXPECT_EQ(image_read_line(kImagePlan, 0, text), 0);
    EXPECT_EQ(std::string(text), "");
}

// Random files of keys, blank-led lines and ";" inside lines (and, for the event file, lines of
// any length, lone CRs and zero bytes), changed at random: every lookup through the index gives
// what the configuration lookups give over the whole image, from every offset.
TEST_F(StoreTest, LookupsGiveWhatAScanOfTheWholeImageGives) {
    // A fixed seed makes each run go through the same files and changes, so a failure can be
    // repeated.
    std::mt19937 random(20261221);
    const auto pick = [&](const std::vector<std::string>& from) {
        return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random)];
    };
    // Besides whole keys there are a prefix of a date, a key with a blank inside, one holding ";",
    // one that starts with a blank, the empty key, and one that would have to match across a line
    // end.
    const std::vector<std::string> keys = {"1994/03/05", "1994/03/0", "1994/03/05 a", "M/05", "MON",
                                           "03/05",      "a",         "a;",           " a",   "",
                                           "\r\n03"};
    const std::vector<std::string> pieces = {"1994/03/05", "1994/03/06", "M/05",     "MON",
                                             "03/05",      " ",          "\t",       ";",
                                             "a",          "b",          "\x88\x9f", " a;b"};
    const auto random_text = [&](int parts) {
        std::string text;
        for (int n = std::uniform_int_distribution<int>(0, parts)(random); n > 0; --n)
            text += pick(pieces);
        return text;
    };
    // CR LF is listed twice so that it is picked twice as often as each other ending. The empty
    // ending joins two texts into one line.
    const std::vector<std::string> line_ends = {"\r\n", "\r\n", "\n",
                                                "\r",   "",     std::string(1, '\0')};

    // Every lookup from every line start, from after each ";" and from a few other offsets.
    const auto compare_lookups = [&](int index) {
        const FileImage& image = file_image(index);
        const char* block = reinterpret_cast<const char*>(image.buffer);
        // Offsets before the start, at the used size and past it are included, so the index must
        // treat bounds just as the plain scan does.
        std::vector<int> offsets = {-1, 0, image.used, image.used + 1};
        for (int at = 0; at < image.used; ++at)
            if (at == 0 || block[at - 1] == '\n' || block[at - 1] == ';' || random() % 8 == 0)
                offsets.push_back(at);
        for (const std::string& key : keys) {
            for (const int offset : offsets) {
                SCOPED_TRACE("image " + std::to_string(index) + ", key \"" + key + "\", offset " +
                             std::to_string(offset));
                // Both buffers start with the same word, so a lookup that leaves its buffer
                // untouched when nothing is found must do so in both versions.
                char value[kValueSize] = "unset", expected[kValueSize] = "unset";
                ASSERT_EQ(
                    image_find(index, offset, key.c_str(), value, sizeof value),
                    find_key(block, image.used, offset, key.c_str(), expected, sizeof expected));
                ASSERT_STREQ(value, expected);
                ASSERT_EQ(
                    image_find_entry(index, offset, key.c_str(), value, sizeof value),
                    find_entry(block, image.used, offset, key.c_str(), expected, sizeof expected));
                ASSERT_STREQ(value, expected);
                ASSERT_EQ(image_find_line(index, offset, key.c_str()),
                          find_key_line(block, image.used, offset, key.c_str()));
                // Reading a line takes no key, so it is compared once for each offset, in the pass
                // for the empty key.
                if (!key.empty()) continue;
                ASSERT_EQ(image_read_line(index, offset, value),
                          read_line(block, image.used, offset, expected, sizeof expected));
                ASSERT_STREQ(value, expected);
            }
        }
    };
    const auto first_line_with = [](int index, const std::string& text) {
        // A plain walk in steps of 80 that compares the 78 text bytes and gives the first match,
        // or -1. It is the yardstick for find_line_text.
        const FileImage& image = file_image(index);
        for (int offset = 0; offset < image.used; offset += kLineSize)
            if (std::memcmp(image.buffer + offset, text.data(), kLineText) == 0) return offset;
        return -1;
    };

    for (int round = 0; round < 40; ++round) {
        std::string schedule, events;
        for (int n = std::uniform_int_distribution<int>(0, 60)(random); n > 0; --n) {
            schedule += random_text(6) + "\r\n";
            events += random_text(12) + pick(line_ends);
        }
        write("ZKM_SCHE.DAT", schedule);
        write("ZKM_EVET.DAT", events);
        load_schedule_files();
        compare_lookups(kImageEvent);
        for (int change = 0; change < 12; ++change) {
            const FileImage& image = file_image(kImageSchedule);
            const std::string text = line_text(random_text(6).c_str());
            // An empty image would make the remainder a division by zero, so offset 0 is used.
            // Replace and delete are then called with no line there, and the lookups must still
            // agree afterwards.
            const int line = image.lines ? static_cast<int>(random() % image.lines) * kLineSize : 0;
            switch (random() % 3) {
                case 0: {
                    // In order or not before, the image is in order after it.
                    std::vector<std::string> expected = {text};
                    // Collected before the append, since the buffer moves under it. Earlier
                    // replacements may have left lines out of order, so the whole expected image
                    // is sorted and not just the new line put in place.
                    for (int at = 0; at < image.used; at += kLineSize)
                        expected.emplace_back(reinterpret_cast<const char*>(image.buffer) + at,
                                              kLineSize);
                    std::sort(expected.begin(), expected.end());
                    append_line(kImageSchedule, line_bytes(text));
                    ASSERT_EQ(std::string(reinterpret_cast<const char*>(image.buffer),
                                          static_cast<std::size_t>(image.used)),
                              std::accumulate(expected.begin(), expected.end(), std::string()));
                    break;
                }
                case 1:
                    // The offset points 3 bytes into the line; the change must still take the
                    // whole line that holds it.
                    replace_line(kImageSchedule, line + 3, line_bytes(text));
                    break;
                default:
                    delete_line(kImageSchedule, line);
                    break;
            }
            compare_lookups(kImageSchedule);
            // Looks up each line now held. Where the same text stands twice, the first of them
            // must be found.
            for (int offset = 0; offset < image.used; offset += kLineSize) {
                const std::string held(reinterpret_cast<const char*>(image.buffer) + offset,
                                       kLineSize);
                ASSERT_EQ(find_line_text(kImageSchedule, line_bytes(held)),
                          first_line_with(kImageSchedule, held));
            }
            // After a delete this text was not added, so it is often not in the image at all; both
            // sides must then say -1.
            ASSERT_EQ(find_line_text(kImageSchedule, line_bytes(text)),
                      first_line_with(kImageSchedule, text));
        }
    }
}

TEST_F(StoreTest, AppendSortsReplaceKeepsThePlaceDeleteMovesDown) {
    write("ZKM_SCHE.DAT", "1994/03/05 b\r\n1994/03/07 d\r\n");
    load_schedule_files();
    ASSERT_FALSE(file_image(kImageSchedule).modified);

    append_line(kImageSchedule, line_bytes(line_text("1994/03/06 c")));
    EXPECT_TRUE(file_image(kImageSchedule).modified);
    // The appended line went between the two others, so the last one moved from 80 to 160.
    const int last = image_find_line(kImageSchedule, 0, "1994/03/07");
    EXPECT_EQ(last, 160);
    // The new text would sort first, but a replacement stays at offset 160. Saving does not sort
    // either, which is why the file ends up with 03/06 before 03/01.
    replace_line(kImageSchedule, last, line_bytes(line_text("1994/03/01 z")));
    delete_line(kImageSchedule, 0);
    EXPECT_EQ(file_image(kImageSchedule).lines, 2);

    write_schedule_files();
    EXPECT_EQ(read("ZKM_SCHE.DAT"), row("1994/03/06 c") + row("1994/03/01 z"));
}

TEST_F(StoreTest, AnEntryAfterASemicolonChangesItsWholeLine) {
    write("ZKM_SCHE.DAT", "1994/03/07 x\r\n1994/03/08 e;1994/03/08 f\r\n1994/03/09 y\r\n");
    load_schedule_files();
    char value[kValueSize];
    const int after_first = image_find(kImageSchedule, 0, "1994/03/08", value, sizeof value);
    // The line starts at 80, and "1994/03/08 e;" takes 13 bytes. The search goes on right behind
    // the semicolon, at 93.
    ASSERT_EQ(after_first, 80 + 13);
    const int second = image_find_line(kImageSchedule, after_first, "1994/03/08");
    ASSERT_EQ(second, after_first);  // inside the line

    // Offset 93 is inside the line, so the change replaces all 80 bytes from offset 80: both entry
    // e and entry f give way to g, and the next line is not touched.
    replace_line(kImageSchedule, second, line_bytes(line_text("1994/03/08 g")));
    write_schedule_files();
    EXPECT_EQ(read("ZKM_SCHE.DAT"),
              row("1994/03/07 x") + row("1994/03/08 g") + row("1994/03/09 y"));
}

TEST_F(StoreTest, PathsFromTheVariableAndFilesInAnyLetterCase) {
    fs::create_directory(home_ / "sub");
    write("sub/mine.dat", "1994/03/05 a\r\n");
    // The variable names a file in a sub-folder, and the schedule is read and written there; the
    // listing at the end shows that no ZKM_SCHE.DAT appears in the home itself.
    setenv("ZKM_SCH", (home_ / "sub/mine.dat").c_str(), 1);
    write("zkm_plan.dat", "1994/03visit\r\n");
    write("zkm_evet.dat", "03/05 event\r\n");
    load_schedule_files();
    EXPECT_EQ(file_image(kImagePlan).lines, 1);
    EXPECT_EQ(file_image(kImageSchedule).lines, 1);

    append_line(kImageSchedule, line_bytes(line_text("1994/03/06 b")));
    append_line(kImagePersonalEvent, line_bytes(line_text("MON meeting")));
    append_line(kImagePlan, line_bytes(line_text("1994/04trip")));
    // Marked by hand, because no change is made to the event image here. Even so its file is not
    // written: the short line below is neither padded nor altered.
    file_image(kImageEvent).modified = true;
    write_schedule_files();

    EXPECT_EQ(read("sub/mine.dat"), row("1994/03/05 a") + row("1994/03/06 b"));
    EXPECT_EQ(read("zkm_plan.dat"), row("1994/03visit") + row("1994/04trip"));
    EXPECT_EQ(read("ZKM_PEVT.DAT"), row("MON meeting"));
    EXPECT_EQ(read("zkm_evet.dat"), "03/05 event\r\n");
    // Existing files keep their lower-case names and get no upper-case twin, while the missing
    // personal event file is created in upper case. Capitals sort before small letters, so it is
    // listed first.
    EXPECT_EQ(folder(),
              (std::vector<std::string>{"ZKM_PEVT.DAT", "sub", "zkm_evet.dat", "zkm_plan.dat"}));
}

// A notice box whose last line holds last_text: the lines above it up to its blank top margin
// (after the blank line before the last), joined, or "" when the text is not in a box of its own
// under the Write dialog.
std::string boxed_notice(const std::string& last_text) {
    const pc98::TextVram& screen = pc98::machine().text;
    const CellPlace last = find_on_screen(screen, last_text);
    if (last.line < 16 || frame_around(last, static_cast<int>(last_text.size())) == nullptr)
        return "";
    std::vector<std::string> rows;
    // Starts two lines up to skip the blank line above the last text, then climbs until a blank
    // row marks the top margin.
    for (int line = last.line - 2; line > 0; --line) {
        std::string row = cells_sjis(screen, last.column, line, 72);
        // For a row of blanks find_last_not_of gives npos, and adding 1 wraps to 0, so the whole
        // row is erased and the loop stops.
        row.erase(row.find_last_not_of(' ') + 1);
        if (row.empty()) break;
        rows.insert(rows.begin(), row);
    }
    std::string joined;
    // Rows are joined with nothing between them, so a path wrapped over several rows reads as one
    // again. Blanks at a row's end are lost, which is why a label and the path after it come out
    // without a gap.
    for (const std::string& row : rows) joined += row;
    return joined;
}

TEST_F(StoreTest, AFailedWriteSaysWhyIsRetriedOnRAndRescuedOnS) {
    // A path longer than a line of the box, which wraps it.
    const std::string path = (home_ / "missing" / std::string(60, 'f') / "ZKM_SCHE.DAT").string();
    setenv("ZKM_SCH", path.c_str(), 1);
    write("ZKM_PEVT.DAT", "MON meeting\r\n");
    load_schedule_files();
    append_line(kImageSchedule, line_bytes(line_text("1994/03/06 b")));
    append_line(kImagePersonalEvent, line_bytes(line_text("TUE lunch")));

    std::vector<std::string> asked, told;
    // Three waits are answered: R repeats the write, which fails again, S then keeps the changes
    // in a rescue file, and the blank closes the notice that names it. Both texts are taken at
    // each wait and are empty when that box is not shown.
    answer({kR, kS, kSpace}, [&] {
        asked.push_back(boxed_notice("R = try again    S = keep the changes in a rescue file"));
        told.push_back(boxed_notice("Please Hit Anykey."));
    });
    write_schedule_files();

    const std::string message = sj("   ﾌｱｲﾙを、ｵｰﾌﾟﾝ出来ません          ");
    EXPECT_EQ(screen_sjis(25, 13, static_cast<int>(message.size())), message);
    int colour = 0, effect = 0;
    txt_attr_get(25, 13, colour, effect);
    EXPECT_EQ(colour, kRed);
    ASSERT_EQ(asked.size(), 3u);
    const std::string reason = path + ": No such file or directory";
    EXPECT_EQ(asked[0], reason);  // asked, then asked again after R
    EXPECT_EQ(asked[1], reason);
    // A failed write must not create the missing folder.
    EXPECT_FALSE(fs::exists(home_ / "missing"));
    // The rescue went to the home, and the other file was still written.
    const std::vector<std::string> rescues = find_rescue_files(path);
    ASSERT_EQ(rescues.size(), 1u);
    EXPECT_EQ(told[2], "Changes kept in:" + rescues[0]);
    // The folder meant for the schedule does not exist, so the rescue cannot lie beside the file
    // and goes to the home folder.
    EXPECT_EQ(fs::path(rescues[0]).parent_path(), home_);
    EXPECT_EQ(read_file(rescues[0]), row("1994/03/06 b"));
    EXPECT_EQ(read("ZKM_PEVT.DAT"), row("MON meeting") + row("TUE lunch"));
    // The changes are kept, but they did not reach their own file, so they still count as unsaved.
    EXPECT_TRUE(any_unsaved_change());
}

TEST_F(StoreTest, ChangesMadeElsewhereAreMergedByLinesAndTheImageShowsThem) {
    write("ZKM_SCHE.DAT", row("1994/03/01 kept") + row("1994/03/02 we delete") +
                              row("1994/03/03 they delete") + row("1994/03/04 we edit"));
    load_schedule_files();
    delete_line(kImageSchedule, 1 * kLineSize);
    // The delete moved the later lines down, so "we edit" went from offset 240 to 160.
    replace_line(kImageSchedule, 2 * kLineSize, line_bytes(line_text("1994/03/04 we edited")));
    append_line(kImageSchedule, line_bytes(line_text("1994/03/09 we add")));
    // Another copy saved meanwhile; an editor left its new line unpadded, without CR.
    write("ZKM_SCHE.DAT", row("1994/03/01 kept") + row("1994/03/02 we delete") +
                              row("1994/03/04 we edit") + "1994/03/05 they add\n" +
                              row("1994/03/09 we add"));
    std::string said;
    answer({kSpace}, [&] { said = boxed_notice("Please Hit Anykey."); });
    write_schedule_files();
    // Measured against what was loaded, each side's deletion and addition takes effect. "we add"
    // was added on both sides and appears once, and the unpadded line from the editor comes out in
    // the 80-byte form.
    EXPECT_EQ(read("ZKM_SCHE.DAT"), row("1994/03/01 kept") + row("1994/03/04 we edited") +
                                        row("1994/03/05 they add") + row("1994/03/09 we add"));
    EXPECT_EQ(said, "Merged with changes made elsewhere");
    // The image takes over the merged result, including the line added elsewhere, and has nothing
    // left to save.
    EXPECT_EQ(file_image(kImageSchedule).lines, 4);
    EXPECT_FALSE(file_image(kImageSchedule).modified);
}

TEST_F(StoreTest, ARescueOnHangUpHoldsOnlyImagesWithChangedLines) {
    const std::string schedule = write("ZKM_SCHE.DAT", row("1994/03/02 b") + row("1994/03/01 a"));
    const std::string plans = write("ZKM_PLAN.DAT", row("1994/03 plan"));
    load_schedule_files();
    ASSERT_TRUE(file_image(kImageSchedule).modified);  // sorted on load, nothing else
    append_line(kImagePlan, line_bytes(line_text("1994/04 more")));
    rescue_schedule_images();
    // Sorting set modified, but no line was added, changed or removed, so there is nothing to
    // rescue.
    EXPECT_TRUE(find_rescue_files(schedule).empty());
    ASSERT_EQ(find_rescue_files(plans), std::vector<std::string>{plans + ".rescue"});
    EXPECT_EQ(read("ZKM_PLAN.DAT.rescue"), row("1994/03 plan") + row("1994/04 more"));
    // The base holds the file as it was loaded. Comparing the rescue with it shows which lines
    // were changed, and the file itself is not touched.
    EXPECT_EQ(read("ZKM_PLAN.DAT.rescue.base"), row("1994/03 plan"));
    EXPECT_EQ(read("ZKM_PLAN.DAT"), row("1994/03 plan"));
}

// How the schedule files are checked before a rescue file of theirs may be merged.
const FileKind& schedule_kind() {
    static const FileKind* kind = nullptr;
    if (!kind) {
        // The targets are asked for after a load. The pointer is kept for later calls, so the
        // object it names must outlive a reset of the store.
        load_schedule_files();
        kind = schedule_rescue_targets().at(0).kind;
    }
    return *kind;
}

TEST_F(StoreTest, AWholeScheduleFileIsWholeLinesOf78BytesAndCrLfAndAtMostTheEndMark) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string damage;  // empty: whole
    };
    const std::string lines = numbered_rows(1, 12);
    for (const Case& c : {
             Case{"lines", lines, ""},
             Case{"empty", "", ""},
             Case{"end mark", lines + "\x1a", ""},
             Case{"end mark line", lines + "\x1a\r\n", ""},
             Case{"cut mid-line", lines + row("1994/01/02 cut").substr(0, 37),
                  "cut short: 12 whole lines and 37 bytes"},
             Case{"one line and a part", row("a") + "1994", "cut short: 1 whole line and 4 bytes"},
             Case{"a short line", row("a") + "1994/01/02 b\r\n" + lines,
                  "line 2 is not 78 bytes and CR LF"},
             Case{"LF only", lines.substr(0, 78) + "\n" + row("b"),
                  "line 1 is not 78 bytes and CR LF"},
             Case{"end mark before a line", row("a") + "\x1a\r\n" + row("b"),
                  "line 2 is not 78 bytes and CR LF"},
         }) {
        SCOPED_TRACE(c.name);
        std::string damage;
        EXPECT_EQ(schedule_kind().check(c.bytes, damage), c.damage.empty());
        EXPECT_EQ(damage, c.damage);
    }
}

// The damage seen from outside: ZKM_SCHE.DAT of 600 lines has a rescue file cut to 12 lines
// and a part (and one of an older version, without record, cut too); ZKM_PLAN.DAT has a
// sound one.
TEST_F(StoreTest, ADamagedRescueIsNamedAndPutAsideAndASoundOneBesideItIsStillMerged) {
    const std::string schedule = numbered_rows(1, 600);
    const std::string path = write("ZKM_SCHE.DAT", schedule);
    const std::string plans = write("ZKM_PLAN.DAT", row("1994/03 plan"));
    const std::string added = schedule + row("1994/12/31 rescued");
    ASSERT_EQ(write_rescue_file(path, added, schedule), path + ".rescue");
    // Overwrites the rescue after write_rescue_file has finished, so what it stored beside the
    // file still describes the full one. Only 997 bytes remain of the 601 lines.
    write("ZKM_SCHE.DAT.rescue", added.substr(0, 12 * kLineSize + 37));
    write("ZKM_SCHE.DAT.rescue.1", added.substr(0, 3 * kLineSize + 5));
    ASSERT_EQ(
        write_rescue_file(plans, row("1994/03 plan") + row("1994/04 more"), row("1994/03 plan")),
        plans + ".rescue");
    load_schedule_files();

    std::vector<std::string> seen;
    // A single key answers everything, so the damaged files and the offer to merge the sound one
    // must be on the same screen.
    answer({kY}, [&] {
        for (int line = 6; line <= 22; ++line) seen.push_back(screen_text(1, line, 80));
    });
    EXPECT_TRUE(offer_rescue_files(schedule_rescue_targets()));
    ASSERT_EQ(seen.size(), 17u);
    auto at = [&](int line) {
        std::string text = seen[static_cast<std::size_t>(line - 6)];
        // Cuts the padding of the screen row; a row of blanks becomes an empty string because npos
        // + 1 is 0.
        return text.substr(0, text.find_last_not_of(' ') + 1);
    };
    EXPECT_EQ(at(6), "Changes of an earlier run that did not reach their files are kept in:");
    EXPECT_EQ(at(8), plans + ".rescue");
    EXPECT_EQ(at(10), "Damaged rescue files of an earlier run, never merged, are kept aside as:");
    EXPECT_EQ(at(12), path + ".rescue.damaged");
    EXPECT_EQ(at(13), "  cut short: 12 whole lines and 37 bytes");
    EXPECT_EQ(at(14), path + ".rescue.1.damaged");
    EXPECT_EQ(at(15), "  cut short: 3 whole lines and 5 bytes");
    EXPECT_EQ(at(17), "Y = merge them into the data now    N = keep them aside");

    EXPECT_EQ(read("ZKM_SCHE.DAT"), schedule);
    EXPECT_EQ(read("ZKM_SCHE.DAT.rescue.damaged"), added.substr(0, 12 * kLineSize + 37));
    // The base moves along with the damaged rescue, so the two stay together under the new name.
    EXPECT_EQ(read("ZKM_SCHE.DAT.rescue.damaged.base"), schedule);
    EXPECT_EQ(read("ZKM_SCHE.DAT.rescue.1.damaged"), added.substr(0, 3 * kLineSize + 5));
    EXPECT_TRUE(find_rescue_files(path).empty());
    EXPECT_EQ(read("ZKM_PLAN.DAT"), row("1994/03 plan") + row("1994/04 more"));
    EXPECT_TRUE(find_rescue_files(plans).empty());

    // The next start finds nothing to offer, and waits for no key.
    answer({});
    // With an empty list of answers, any wait for a key would fail in the handler.
    EXPECT_FALSE(offer_rescue_files(schedule_rescue_targets()));
}

TEST_F(StoreTest, WithOnlyADamagedRescueNothingIsOfferedButAKeyToGoOn) {
    const std::string schedule = numbered_rows(1, 20);
    const std::string path = write("ZKM_SCHE.DAT", schedule);
    ASSERT_EQ(write_rescue_file(path, schedule + row("1994/12/31 rescued"), schedule),
              path + ".rescue");
    // Cut on a line: whole lines, but not all that were written.
    write("ZKM_SCHE.DAT.rescue", schedule.substr(0, 12 * kLineSize));
    load_schedule_files();
    std::string damage, prompt;
    // Y comes first on purpose: even that answer must not merge anything when no sound rescue is
    // left, so the call returns false and the schedule stays as it was.
    answer({kY, kSpace}, [&] {
        damage = screen_text(1, 9, 80);
        prompt = screen_text(1, 11, 18);
    });
    EXPECT_FALSE(offer_rescue_files(schedule_rescue_targets()));
    EXPECT_EQ(damage.substr(0, damage.find_last_not_of(' ') + 1),
              "  cut short: 960 of the 1680 bytes written");
    EXPECT_EQ(prompt, "Please Hit Anykey.");
    EXPECT_EQ(read("ZKM_SCHE.DAT"), schedule);
    EXPECT_EQ(read("ZKM_SCHE.DAT.rescue.damaged"), schedule.substr(0, 12 * kLineSize));
}

}  // namespace
