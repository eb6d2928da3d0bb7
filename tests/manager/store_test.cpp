// The schedule store: loading the files into sorted 80-byte lines, the lookups, the three
// changes, and the files written back at the end, byte for byte.
#include "store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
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

std::string line_text(const char* text) {
    uint8_t line[kLineSize];
    make_line(text, line);
    return std::string(reinterpret_cast<const char*>(line), kLineSize);
}

const uint8_t* line_bytes(const std::string& line) {
    return reinterpret_cast<const uint8_t*>(line.data());
}

// Answers the program's key waits one key at a time, as a user would; seen, when set, runs
// before each answer.
void answer(std::vector<uint16_t> keys, std::function<void()> seen = nullptr) {
    pc98::headless_set_idle([keys = std::move(keys), seen = std::move(seen),
                             next = std::size_t{0}](pc98::Machine& m) mutable {
        if (!m.keys.empty()) return;
        ASSERT_LT(next, keys.size()) << "more key waits than answers";
        if (seen) seen();
        const uint16_t key = keys[next++];
        pc98::machine_push_key(static_cast<uint8_t>(key >> 8), static_cast<uint8_t>(key));
    });
}

class StoreTest : public testing::Test {
  protected:
    void SetUp() override {
        pc98::machine_reset();
        config_reset();
        store_reset();
        data_files_reset();
    }
    void TearDown() override {
        pc98::headless_set_idle(nullptr);
        store_reset();
    }

    std::string write(const std::string& name, const std::string& bytes) {
        const std::string path = (home_ / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    std::string read(const std::string& name) const { return read_file(home_ / name); }

    std::vector<std::string> folder() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(home_))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    TempHome temp_{"ZKM_SCH", "ZKM_PEV", "ZKM_PLA", "ZKM_EVE"};
    fs::path home_ = temp_.path();
};

TEST_F(StoreTest, LoadCutsPadsAndSortsLinesAndWritesThemBack) {
    const std::string kanji = "\x88\x9f";  // a two-byte character across the 78-byte limit
    std::string file;
    file += "1994/03/07 c\r\n";
    file += "1994/03/05 dentist 10:00\r\n";
    file += "1994/03/06 " + std::string(89, 'x') + "\r\n";
    file += "1994/03/08 " + std::string(140, 'y') + "\r\n";
    file += "\r\n";
    file += "1994/03/09 z" + std::string(1, '\0') + "hidden\r\n";
    file += "1994/03/04 bare LF\n";
    file += "1994/03/10 " + std::string(66, 'k') + kanji + "\r\n";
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
    const fs::path deep = home_ / std::string(100, 'h') / std::string(100, 'o');
    fs::create_directories(deep);
    ASSERT_GE(deep.string().size(), 200u);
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
    if (!c.modified) {
        EXPECT_EQ(read("ZKM_SCHE.DAT"), c.file);
    }
}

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

struct LimitCase {
    int index;
    const char* name;
    int loaded;     // lines a load takes
    int reachable;  // lines that adding can reach
};

class LimitTest : public StoreTest, public testing::WithParamInterface<LimitCase> {};

TEST_P(LimitTest, LinesBeyondTheImageAreKeptAndWrittenAfterIt) {
    const LimitCase& c = GetParam();
    // In reverse order, so that the sort has the whole image to move.
    std::string file;
    for (int i = c.loaded + 2; i >= 1; --i) file += numbered_rows(i, 1);
    // Kept as the file had them, whatever their form.
    file += "1994/01/01 short tail line\n";
    write(c.name, file);
    load_schedule_files();

    const FileImage& image = file_image(c.index);
    EXPECT_EQ(image.lines, c.loaded);
    EXPECT_TRUE(image_overflowed(c.index));
    EXPECT_FALSE(image_has_room(c.index));

    delete_line(c.index, 0);
    write_schedule_files();
    const std::size_t image_bytes = static_cast<std::size_t>(c.loaded) * kLineSize;
    EXPECT_EQ(read(c.name), numbered_rows(4, c.loaded - 1) + file.substr(image_bytes));
}

TEST_P(LimitTest, AnEndMarkAfterAFullImageIsNoOverflow) {
    const LimitCase& c = GetParam();
    write(c.name, numbered_rows(1, c.loaded) + "\x1a");
    load_schedule_files();
    EXPECT_EQ(file_image(c.index).lines, c.loaded);
    EXPECT_FALSE(image_overflowed(c.index));
}

TEST_P(LimitTest, AddingStopsTwoLinesBelowTheCapacity) {
    const LimitCase& c = GetParam();
    write(c.name, numbered_rows(1, c.reachable - 1));
    load_schedule_files();
    ASSERT_TRUE(image_has_room(c.index));
    append_line(c.index, line_bytes(line_text("1994/01/01 new")));
    EXPECT_EQ(file_image(c.index).lines, c.reachable);
    EXPECT_FALSE(image_has_room(c.index));
}

INSTANTIATE_TEST_SUITE_P(Images, LimitTest,
                         testing::Values(LimitCase{kImageSchedule, "ZKM_SCHE.DAT", 799, 798},
                                         LimitCase{kImagePersonalEvent, "ZKM_PEVT.DAT", 61, 61},
                                         LimitCase{kImagePlan, "ZKM_PLAN.DAT", 249, 248}),
                         [](const testing::TestParamInfo<LimitCase>& param) {
                             return std::string(param.param.name).substr(4, 4);
                         });

TEST_F(StoreTest, AFileBeyondTheReadBlockKeepsItsRestWhole) {
    // 122-byte lines: 524 of them end within 64000 bytes, the 525th runs past.
    std::string file;
    char text[32];
    for (int i = 1; i <= 600; ++i) {
        std::snprintf(text, sizeof text, "1994/02/01 %05d", i);
        file += text + std::string(120 - std::strlen(text), 'w') + "\r\n";
    }
    write("ZKM_SCHE.DAT", file);
    load_schedule_files();
    EXPECT_EQ(file_image(kImageSchedule).lines, 524);
    EXPECT_TRUE(image_overflowed(kImageSchedule));

    delete_line(kImageSchedule, 0);
    write_schedule_files();
    std::string expected;
    for (int i = 2; i <= 524; ++i) expected += row(file.substr((i - 1) * 122, kLineText));
    EXPECT_EQ(read("ZKM_SCHE.DAT"), expected + file.substr(524 * 122));
}

TEST_F(StoreTest, AFileTooLargeToKeepIsNeverWrittenBackAndItsChangesGoToARescueFile) {
    const std::string file = numbered_rows(1, 8 * 1024 * 1024 / kLineSize + 1);
    const std::string path = write("ZKM_SCHE.DAT", file);
    load_schedule_files();
    EXPECT_EQ(file_image(kImageSchedule).lines, 799);
    EXPECT_TRUE(image_overflowed(kImageSchedule));
    EXPECT_FALSE(image_has_room(kImageSchedule));

    replace_line(kImageSchedule, 0, line_bytes(line_text("1994/01/01 changed")));
    answer({kSpace});
    write_schedule_files();
    EXPECT_EQ(read("ZKM_SCHE.DAT"), file);
    ASSERT_EQ(find_rescue_files(path), std::vector<std::string>{path + ".rescue"});
    EXPECT_EQ(read("ZKM_SCHE.DAT.rescue").substr(0, kLineSize), row("1994/01/01 changed"));
}

TEST_F(StoreTest, LookupsWalkEveryEntryOfAKeyWithinTheUsedSize) {
    write("ZKM_SCHE.DAT",
          "1994/03/05 b\tx;note\r\n"
          "1994/03/04 other\r\n"
          "1994/03/05 a\r\n");
    write("ZKM_EVET.DAT", "03/05 event ;comment\r\nno key\r\n");
    load_schedule_files();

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
    EXPECT_EQ(lines, (std::vector<int>{80, 160}));

    char text[kValueSize];
    EXPECT_EQ(image_read_line(kImageSchedule, 80, text), 160);
    EXPECT_EQ(std::string(text), "1994/03/05 a" + std::string(66, ' '));

    // The deleted last line's bytes are still in the buffer, past the used size.
    delete_line(kImageSchedule, 160);
    walk(&values, &lines);
    EXPECT_EQ(values.size(), 1u);

    EXPECT_GT(image_find(kImageEvent, 0, "03/05", text, sizeof text), 0);
    EXPECT_EQ(std::string(text), " event ");
    EXPECT_EQ(image_find(kImagePlan, 0, "1994", text, sizeof text), 0);
    EXPECT_EQ(image_read_line(kImagePlan, 0, text), 0);
    EXPECT_EQ(std::string(text), "");
}

TEST_F(StoreTest, AppendSortsReplaceKeepsThePlaceDeleteMovesDown) {
    write("ZKM_SCHE.DAT", "1994/03/05 b\r\n1994/03/07 d\r\n");
    load_schedule_files();
    ASSERT_FALSE(file_image(kImageSchedule).modified);

    append_line(kImageSchedule, line_bytes(line_text("1994/03/06 c")));
    EXPECT_TRUE(file_image(kImageSchedule).modified);
    const int last = image_find_line(kImageSchedule, 0, "1994/03/07");
    EXPECT_EQ(last, 160);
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
    ASSERT_EQ(after_first, 80 + 13);
    const int second = image_find_line(kImageSchedule, after_first, "1994/03/08");
    ASSERT_EQ(second, after_first);  // inside the line

    replace_line(kImageSchedule, second, line_bytes(line_text("1994/03/08 g")));
    write_schedule_files();
    EXPECT_EQ(read("ZKM_SCHE.DAT"),
              row("1994/03/07 x") + row("1994/03/08 g") + row("1994/03/09 y"));
}

TEST_F(StoreTest, PathsFromTheVariableAndFilesInAnyLetterCase) {
    fs::create_directory(home_ / "sub");
    write("sub/mine.dat", "1994/03/05 a\r\n");
    setenv("ZKM_SCH", (home_ / "sub/mine.dat").c_str(), 1);
    write("zkm_plan.dat", "1994/03visit\r\n");
    write("zkm_evet.dat", "03/05 event\r\n");
    load_schedule_files();
    EXPECT_EQ(file_image(kImagePlan).lines, 1);
    EXPECT_EQ(file_image(kImageSchedule).lines, 1);

    append_line(kImageSchedule, line_bytes(line_text("1994/03/06 b")));
    append_line(kImagePersonalEvent, line_bytes(line_text("MON meeting")));
    append_line(kImagePlan, line_bytes(line_text("1994/04trip")));
    file_image(kImageEvent).modified = true;
    write_schedule_files();

    EXPECT_EQ(read("sub/mine.dat"), row("1994/03/05 a") + row("1994/03/06 b"));
    EXPECT_EQ(read("zkm_plan.dat"), row("1994/03visit") + row("1994/04trip"));
    EXPECT_EQ(read("ZKM_PEVT.DAT"), row("MON meeting"));
    EXPECT_EQ(read("zkm_evet.dat"), "03/05 event\r\n");
    EXPECT_EQ(folder(),
              (std::vector<std::string>{"ZKM_PEVT.DAT", "sub", "zkm_evet.dat", "zkm_plan.dat"}));
}

TEST_F(StoreTest, AFailedWriteSaysWhyIsRetriedOnRAndRescuedOnS) {
    const std::string path = (home_ / "missing/ZKM_SCHE.DAT").string();
    setenv("ZKM_SCH", path.c_str(), 1);
    write("ZKM_PEVT.DAT", "MON meeting\r\n");
    load_schedule_files();
    append_line(kImageSchedule, line_bytes(line_text("1994/03/06 b")));
    append_line(kImagePersonalEvent, line_bytes(line_text("TUE lunch")));

    std::vector<std::string> seen;
    answer({kR, kS, kSpace},
           [&] { seen.push_back(screen_sjis(1, 14, 80) + "|" + screen_sjis(1, 15, 80)); });
    write_schedule_files();

    const std::string message = sj("   ﾌｱｲﾙを、ｵｰﾌﾟﾝ出来ません          ");
    EXPECT_EQ(screen_sjis(25, 13, static_cast<int>(message.size())), message);
    int colour = 0, effect = 0;
    txt_attr_get(25, 13, colour, effect);
    EXPECT_EQ(colour, kRed);
    ASSERT_EQ(seen.size(), 3u);
    const std::string reason = path + ": No such file or directory";
    EXPECT_EQ(seen[0].substr(0, reason.size()), reason);  // asked, then asked again after R
    EXPECT_EQ(seen[1].substr(0, reason.size()), reason);
    EXPECT_NE(seen[2].find("Changes kept in:"), std::string::npos) << seen[2];
    EXPECT_FALSE(fs::exists(home_ / "missing"));
    // The rescue went to the home, and the other file was still written.
    const std::vector<std::string> rescues = find_rescue_files(path);
    ASSERT_EQ(rescues.size(), 1u);
    EXPECT_EQ(fs::path(rescues[0]).parent_path(), home_);
    EXPECT_EQ(read_file(rescues[0]), row("1994/03/06 b"));
    EXPECT_EQ(read("ZKM_PEVT.DAT"), row("MON meeting") + row("TUE lunch"));
    EXPECT_TRUE(any_unsaved_change());
}

TEST_F(StoreTest, ChangesMadeElsewhereAreMergedByLinesAndTheImageShowsThem) {
    write("ZKM_SCHE.DAT", row("1994/03/01 kept") + row("1994/03/02 we delete") +
                              row("1994/03/03 they delete") + row("1994/03/04 we edit"));
    load_schedule_files();
    delete_line(kImageSchedule, 1 * kLineSize);
    replace_line(kImageSchedule, 2 * kLineSize, line_bytes(line_text("1994/03/04 we edited")));
    append_line(kImageSchedule, line_bytes(line_text("1994/03/09 we add")));
    // Another copy saved meanwhile; an editor left its new line unpadded, without CR.
    write("ZKM_SCHE.DAT", row("1994/03/01 kept") + row("1994/03/02 we delete") +
                              row("1994/03/04 we edit") + "1994/03/05 they add\n" +
                              row("1994/03/09 we add"));
    std::string said;
    answer({kSpace}, [&] { said = screen_sjis(1, 14, 34); });
    write_schedule_files();
    EXPECT_EQ(read("ZKM_SCHE.DAT"), row("1994/03/01 kept") + row("1994/03/04 we edited") +
                                        row("1994/03/05 they add") + row("1994/03/09 we add"));
    EXPECT_EQ(said, "Merged with changes made elsewhere");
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
    EXPECT_TRUE(find_rescue_files(schedule).empty());
    ASSERT_EQ(find_rescue_files(plans), std::vector<std::string>{plans + ".rescue"});
    EXPECT_EQ(read("ZKM_PLAN.DAT.rescue"), row("1994/03 plan") + row("1994/04 more"));
    EXPECT_EQ(read("ZKM_PLAN.DAT.rescue.base"), row("1994/03 plan"));
    EXPECT_EQ(read("ZKM_PLAN.DAT"), row("1994/03 plan"));
}

// How the schedule files are checked before a rescue file of theirs may be merged.
const FileKind& schedule_kind() {
    static const FileKind* kind = nullptr;
    if (!kind) {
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
    write("ZKM_SCHE.DAT.rescue", added.substr(0, 12 * kLineSize + 37));
    write("ZKM_SCHE.DAT.rescue.1", added.substr(0, 3 * kLineSize + 5));
    ASSERT_EQ(
        write_rescue_file(plans, row("1994/03 plan") + row("1994/04 more"), row("1994/03 plan")),
        plans + ".rescue");
    load_schedule_files();

    std::vector<std::string> seen;
    answer({kY}, [&] {
        for (int line = 6; line <= 22; ++line) seen.push_back(screen_text(1, line, 80));
    });
    EXPECT_TRUE(offer_rescue_files(schedule_rescue_targets()));
    ASSERT_EQ(seen.size(), 17u);
    auto at = [&](int line) {
        std::string text = seen[static_cast<std::size_t>(line - 6)];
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
    EXPECT_EQ(read("ZKM_SCHE.DAT.rescue.damaged.base"), schedule);
    EXPECT_EQ(read("ZKM_SCHE.DAT.rescue.1.damaged"), added.substr(0, 3 * kLineSize + 5));
    EXPECT_TRUE(find_rescue_files(path).empty());
    EXPECT_EQ(read("ZKM_PLAN.DAT"), row("1994/03 plan") + row("1994/04 more"));
    EXPECT_TRUE(find_rescue_files(plans).empty());

    // The next start finds nothing to offer, and waits for no key.
    answer({});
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
