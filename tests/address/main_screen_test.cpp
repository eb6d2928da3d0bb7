// The address book's main screen: the record card and counter, paging with ROLL UP and
// ROLL DOWN, the menu highlight, the data-file chooser and the companion program.
#include "main_screen.h"

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "address_screen.h"
#include "book.h"
#include "config.h"

namespace address_test {
namespace {

class MainScreenTest : public AddressScreenTest {};

TEST_F(MainScreenTest, CardShowsTrimmedCutValuesAndRollWrapsBothWays) {
    run_main(record({"  ABE", "Abe Taro", "100-00012", "03-1111-2222", "", "Tokyo", "memo"}) +
                 record({"BAN"}) + record({"CHO"}) + kEnd,
             {kRollDown, kRollUp, kRollUp});
    ASSERT_EQ(screens_.size(), 4u);
    EXPECT_EQ(seen_text(0, 7, 5, 4), "Read");
    EXPECT_EQ(attr_at(screens_[0].text, 7, 5) >> 5, kCyan);
    EXPECT_EQ(seen_text(0, 47, 7, 4), "Post");
    EXPECT_EQ(seen_text(0, 16, 5, 5), "ABE  ");
    EXPECT_EQ(attr_at(screens_[0].text, 16, 5) >> 5, kWhite);
    EXPECT_EQ(seen_text(0, 16, 7, 8), "Abe Taro");
    EXPECT_EQ(seen_text(0, 56, 7, 9), "100-0001 ");  // a modern postcode, eight columns at most
    EXPECT_EQ(seen_text(0, 16, 13, 5), "Tokyo");
    EXPECT_EQ(seen_text(0, 65, 15, 12), " DA:  1/  3 ");
    EXPECT_EQ(attr_at(screens_[0].text, 66, 15) >> 5, kYellow);

    EXPECT_EQ(seen_text(1, 16, 5, 3), "CHO");  // before the first comes the last
    EXPECT_EQ(seen_text(1, 65, 15, 12), " DA:  3/  3 ");
    EXPECT_EQ(seen_text(1, 16, 7, 8), "        ");
    EXPECT_EQ(seen_text(2, 16, 5, 3), "ABE");  // after the last comes the first
    EXPECT_EQ(seen_text(3, 16, 5, 3), "BAN");
    EXPECT_EQ(seen_text(3, 65, 15, 12), " DA:  2/  3 ");
}

TEST_F(MainScreenTest, RollInABookWithoutRecordsStaysOnItsOnlySlot) {
    run_main(kEnd, {kRollUp, kRollDown, kRollDown});
    EXPECT_EQ(book().current, 0);
    EXPECT_EQ(text(65, 15, 12), " DA:  1/  0 ");
    EXPECT_EQ(text(16, 5, 10), std::string(10, ' '));
    EXPECT_EQ(end_offset(), 0);
}

// A card filled to every field's width: Read and Name stored longer than the card shows them,
// and an eight-character postcode, whose last character stands in column 63.
std::string full_card() {
    return record({std::string(48, 'r'), std::string(28, 'n'), "100-0001", std::string(47, 't'),
                   std::string(47, 'u'), std::string(47, 'a'), std::string(47, 'm')});
}

struct ClearCase {
    const char* name;
    std::vector<uint16_t> keys;
    std::size_t screen;  // the screen seen before this press
    const char* post;    // columns 56 to 63 of line 7 then
};

class CardClearTest : public MainScreenTest, public testing::WithParamInterface<ClearCase> {};

// Whatever the full card showed is gone when another card, the search's choice of field or the
// card after Edit is shown: nothing stays in column 63 or past a field, while editing included.
TEST_P(CardClearTest, LeavesNothingOfTheCardBefore) {
    const ClearCase& c = GetParam();
    run_main(full_card() + record({"BAN"}) + kEnd, c.keys);
    ASSERT_GT(screens_.size(), c.screen);
    EXPECT_EQ(seen_text(0, 56, 7, 8), "100-0001");
    for (const CardField& f : kCardFields)
        EXPECT_EQ(seen_text(c.screen, f.column + f.limit, f.line, 1), " ") << f.label;
    EXPECT_EQ(seen_text(c.screen, 56, 7, 8), c.post);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, CardClearTest,
    testing::Values(ClearCase{"RollUp", {kRollUp}, 1, "        "},
                    ClearCase{"Search", {kS, kEsc}, 1, "        "},
                    // Read's editor on the card, then the card again after ESC.
                    ClearCase{"WhileEditing", {kE, kEsc}, 1, "100-0001"},
                    ClearCase{"AfterEdit", {kE, kEsc}, 2, "100-0001"}),
    [](const auto& p) { return std::string(p.param.name); });

// The value box of each field, on the drawn page: the panel on its line under its first cell.
const pc98::Drawing* value_box(const CardField& f) {
    const pc98::Machine& m = pc98::machine();
    const int x = (f.column - 1) * 8, y = (f.line - 1) * 16 + 8;
    for (const pc98::Drawing& d : m.pages[static_cast<std::size_t>(m.drawn_page)].drawings)
        if (d.figure == pc98::Figure::Panel && d.x1 < x && d.x2 > x && d.y1 < y && d.y2 > y)
            return &d;
    return nullptr;
}

// Every box holds its field's last cell, and the cell the cursor rests on after it, clear of its
// two-pixel edge; the boxes do not run into their neighbours.
TEST_F(MainScreenTest, EveryFieldFitsInsideItsBox) {
    run_main(full_card() + kEnd, {});
    for (const CardField& f : kCardFields) {
        const pc98::Drawing* box = value_box(f);
        ASSERT_NE(box, nullptr) << f.label;
        const int after_last_cell = (f.column + f.limit - 1) * 8;
        EXPECT_GE(box->x2 - 1, after_last_cell) << f.label;
    }
    EXPECT_LT(value_box(kCardFields[kName])->x2, kCardFields[kPost].box_x1);
    EXPECT_LT(value_box(kCardFields[kPost])->x2, 509);  // the menu buttons
}

// The counter's panels on the drawn page: right of the Note field, on its line.
std::vector<pc98::Drawing> counter_panels() {
    const pc98::Machine& m = pc98::machine();
    std::vector<pc98::Drawing> found;
    for (const pc98::Drawing& d : m.pages[static_cast<std::size_t>(m.drawn_page)].drawings)
        if (d.figure == pc98::Figure::Panel && d.y1 == 220 && d.x1 > 495) found.push_back(d);
    return found;
}

struct CounterCase {
    int records;
    std::vector<uint16_t> keys;
    const char* counter;  // from column 65 to 77
    int panel_right;
};

class RecordCounterTest : public MainScreenTest, public testing::WithParamInterface<CounterCase> {};

// The counter keeps the DOS program's twelve columns and panel up to 9999 records; six digits
// take the one column left before the body's frame, and nothing reaches the Note field's
// columns (63 and before) or the frame.
TEST_P(RecordCounterTest, FitsItsPanelAtAnySize) {
    const CounterCase& c = GetParam();
    run_main(numbered_records(c.records) + kEnd, c.keys);
    EXPECT_EQ(text(63, 15, 15), std::string("  ") + c.counter);
    EXPECT_EQ(colour(65, 15), kYellow);
    const std::vector<pc98::Drawing> panels = counter_panels();
    ASSERT_EQ(panels.size(), 1u);
    EXPECT_EQ(panels[0].x1, 508);
    EXPECT_EQ(panels[0].x2, c.panel_right);
    EXPECT_EQ(panels[0].y2, 244);
    const int last_cell = 64 + static_cast<int>(std::string(c.counter).find_last_not_of(' ')) + 1;
    EXPECT_LE(8 * last_cell, c.panel_right);  // the panel edge right of the last glyph
    EXPECT_LT(c.panel_right, 619);            // inside the sunken frame
    EXPECT_EQ(pixel(c.panel_right, 232), frame_style().dark + 2);
    EXPECT_EQ(pixel(c.panel_right + 1, 232), 0);
    EXPECT_EQ(pixel(619, 232), frame_style().light);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, RecordCounterTest,
    testing::Values(CounterCase{9, {kRollDown}, " DA:  9/  9  ", 609},
                    CounterCase{999, {kRollDown}, " DA:999/999  ", 609},
                    CounterCase{1000, {kRollDown}, "DA:1000/1000 ", 609},
                    CounterCase{99999, {kRollDown}, " 99999/99999 ", 609},
                    CounterCase{100000, {}, "     1/100000", 617},
                    CounterCase{100000, {kRollDown}, "100000/100000", 617},
                    // A deletion from 100000 narrows the counter and its panel again.
                    CounterCase{100000, {kRollDown, kD, kY}, "     1/99999 ", 609}));

// The whole program on a book far beyond the DOS program's: the last card shows under its
// counter, an edit of it reaches the file, and every other byte stays.
TEST_F(MainScreenTest, ABookOf2000CardsShowsEditsAndSavesOneCard) {
    const std::string bytes = numbered_records(2000) + kEnd;
    write_data(bytes);
    play(script({{kRollDown, kE}, typed("X"), repeated(kReturn, 7), {kQ, kY}}));
    EXPECT_EQ(run_program({}), 0);
    EXPECT_EQ(seen_text(1, 16, 5, 5), "R2000");
    EXPECT_EQ(seen_text(1, 63, 15, 15), "  DA:2000/2000 ");
    std::string expected = bytes;
    expected.replace(1999 * kRecordSize + kFieldLine, kFieldLine, field_line("XR2000"));
    EXPECT_EQ(read_file(data_path()), expected);
}

struct HighlightCase {
    bool flat;
    std::vector<uint16_t> keys;
    int item;
};

class MenuHighlightTest : public AddressScreenTest,
                          public testing::WithParamInterface<HighlightCase> {};

TEST_P(MenuHighlightTest, OnlyTheSelectedItemIsHighlighted) {
    const HighlightCase& c = GetParam();
    if (c.flat) set_flat_frames();
    run_main(numbered_records(2) + kEnd, c.keys);
    for (int item = 1; item <= kItems; ++item) {
        const bool on = item == c.item;
        const int line = 2 * item + 3;
        if (c.flat) {
            EXPECT_EQ(reversed(66, line), on) << item;
            EXPECT_EQ(reversed(75, line), on) << item;
            EXPECT_EQ(colour(69, line), on ? kWhite : kCyan) << item;
        } else {
            // A pressed button is filled with colour 15, a raised one with 0.
            EXPECT_EQ(pixel(540, 72 + 32 * (item - 1)), on ? 15 : 0) << item;
            EXPECT_FALSE(reversed(69, line)) << item;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    BothFrameStyles, MenuHighlightTest,
    testing::Values(HighlightCase{false, {}, 1}, HighlightCase{false, {kUp}, 5},
                    HighlightCase{false, {kDown, kSpace, kUp}, 2},
                    HighlightCase{false, {kUp, kDown, kRollUp}, 1}, HighlightCase{true, {}, 1},
                    HighlightCase{true, {kUp}, 5}, HighlightCase{true, {kDown, kSpace, kUp}, 2},
                    HighlightCase{true, {kDown, kDown, kDown, kDown, kDown}, 1}));

class DataFileChooserTest : public AddressScreenTest {
  protected:
    void list_files() {
        Config& c = config();
        c.has_file_list = true;
        c.files[0] = {true, "Home", ""};
        c.files[1] = {true, "Club", ""};
        std::snprintf(c.files[0].path, sizeof c.files[0].path, "%s", data_path().c_str());
        std::snprintf(c.files[1].path, sizeof c.files[1].path, "%s", (home_ / "CLUB.DAT").c_str());
    }
};

TEST_F(DataFileChooserTest, ReturnOpensTheChosenFileAfterSavingTheOpenOne) {
    list_files();
    write_data(record({"CLUB1"}) + record({"CLUB2"}) + kEnd, "CLUB.DAT");
    // The open book is changed first (record 2 deleted), so the switch must save it.
    run_main(numbered_records(3) + kEnd,
             {kRollUp, kD, kY, kRollUp, kR, kDown, kReturn, kR, kRight, kDown, kDown, kReturn});
    EXPECT_EQ(seen_text(0, 49, 19, 20), "Zanto_Card  ver1.83a");
    EXPECT_EQ(seen_text(0, 47, 20, 4), "Home");
    EXPECT_EQ(seen_text(0, 47, 21, 4), "Club");

    const pc98::TextVram& moved = screens_[6].text;  // the bar on the second row
    EXPECT_FALSE(attr_at(moved, 46, 20) & pc98::kAttrReverse);
    EXPECT_TRUE(attr_at(moved, 46, 21) & pc98::kAttrReverse);
    EXPECT_TRUE(attr_at(moved, 59, 21) & pc98::kAttrReverse);
    EXPECT_FALSE(attr_at(moved, 60, 21) & pc98::kAttrReverse);

    EXPECT_EQ(read_file(data_path()), record({"R001", "Name"}) + record({"R003", "Name"}) + kEnd);
    EXPECT_EQ(book().path, (home_ / "CLUB.DAT"));
    // The offset kept from the previous book (its second record) names a record here too.
    EXPECT_EQ(seen_text(7, 16, 5, 5), "CLUB2");
    EXPECT_EQ(seen_text(7, 65, 15, 12), " DA:  2/  2 ");

    // The second column's third row has no entry: RETURN there leaves the chooser alone.
    const pc98::TextVram& empty_cell = screens_[11].text;
    EXPECT_TRUE(attr_at(empty_cell, 61, 22) & pc98::kAttrReverse);
    EXPECT_EQ(book().path, (home_ / "CLUB.DAT"));
    EXPECT_EQ(text(16, 5, 5), "CLUB2");
    EXPECT_FALSE(attr_at(pc98::machine().text, 61, 22) & pc98::kAttrReverse);
}

TEST_F(DataFileChooserTest, WithoutAListRIsIgnoredAndNothingIsShown) {
    run_main(numbered_records(2) + kEnd, {kR, kDown});
    EXPECT_EQ(text(49, 19, 20), std::string(20, ' '));
    EXPECT_EQ(text(47, 20, 14), std::string(14, ' '));
    // Down went to the menu, not to a chooser.
    EXPECT_EQ(pixel(540, 72 + 32), 15);
}

TEST_F(DataFileChooserTest, AnEntryWhosePathWasCutIsRefusedAndSaysWhy) {
    list_files();
    config().files[1].cut = true;
    write_data(record({"CLUB1"}) + kEnd, "CLUB.DAT");
    run_main(numbered_records(2) + kEnd, {kR, kDown, kReturn, kSpace, kSpace});
    EXPECT_EQ(seen_text(3, 25, 10, 40), "ZKMENU.DAT ADD_LIST: Path Over 127 Bytes");
    EXPECT_EQ(attr_at(screens_[3].text, 25, 10) >> 5, kRed);
    EXPECT_EQ(book().path, data_path());
    EXPECT_EQ(text(16, 5, 4), "R001");
}

TEST_F(DataFileChooserTest, AFileThatCannotBeReadKeepsTheOpenBook) {
    list_files();
    write_data("", "CLUB.DAT");
    run_main(numbered_records(2) + kEnd, {kR, kDown, kReturn, kSpace, kSpace});
    EXPECT_EQ(book().path, data_path());
    EXPECT_EQ(record_count(), 2);
    EXPECT_EQ(text(16, 5, 4), "R001");
}

// A stand-in for the companion program on PATH: it records its arguments and the file it
// was given, then leaves a different file behind.
class CompanionTest : public AddressScreenTest, public testing::WithParamInterface<bool> {
  protected:
    void SetUp() override {
        AddressScreenTest::SetUp();
        const std::string bin = home_ / "bin";
        std::filesystem::create_directory(bin);
        std::ofstream(bin + "/RARA") << "#!/bin/sh\n"
                                        "echo \"$@\" > \"$ZK_HOME/rara-args\"\n"
                                        "cp \"$ZK_HOME/ZKMADD.DAT\" \"$ZK_HOME/given\"\n"
                                        "chmod u+w \"$ZK_HOME/ZKMADD.DAT\"\n"
                                        "cp \"$ZK_HOME/next\" \"$ZK_HOME/ZKMADD.DAT\"\n";
        chmod((bin + "/RARA").c_str(), 0755);
        path_ = std::make_unique<EnvOverride>("PATH", (bin + ":/usr/bin:/bin").c_str());
        write_data(record({"NEXT"}) + kEnd, "next");
    }
    std::unique_ptr<EnvOverride> path_;
};

TEST_P(CompanionTest, RunsWithTheSavedFileAndReadsItAgainAfterwards) {
    if (GetParam()) set_flat_frames();
    run_main(numbered_records(2) + kEnd, {kDown, kRollUp, kD, kY, kY});
    EXPECT_EQ(read_file(home_ / "rara-args"), GetParam() ? "/[ /@ /G\n" : "/[ /@\n");
    EXPECT_EQ(read_file(home_ / "given"), numbered_records(1) + kEnd);
    EXPECT_FALSE(book().modified);
    EXPECT_EQ(text(16, 5, 4), "NEXT");
    EXPECT_EQ(text(65, 15, 12), " DA:  1/  1 ");
    // Menu item 1 is selected again; the screen is drawn on page 1 now.
    EXPECT_EQ(pc98::machine().drawn_page, 1);
    if (GetParam()) {
        EXPECT_TRUE(reversed(66, 5));
        EXPECT_FALSE(reversed(66, 7));
    } else {
        EXPECT_EQ(pixel(540, 72), 15);
        EXPECT_EQ(pixel(540, 72 + 32), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(BothFrameStyles, CompanionTest, testing::Bool());

// A companion that fails, is missing or is killed: the shell's message went to the terminal's
// main screen, so the status stays on the program's screen until a key, and then the main
// screen comes back.
struct FailedCompanion {
    const char* name;
    const char* script;  // nullptr: no RARA on PATH
    const char* told;
};

class CompanionFailureTest : public AddressScreenTest,
                             public testing::WithParamInterface<FailedCompanion> {};

TEST_P(CompanionFailureTest, ShowsTheStatusAndWaitsForAKey) {
    const FailedCompanion& c = GetParam();
    const std::string bin = home_ / "bin";
    std::filesystem::create_directory(bin);
    if (c.script) {
        std::ofstream(bin + "/RARA") << "#!/bin/sh\n" << c.script << "\n";
        chmod((bin + "/RARA").c_str(), 0755);
    }
    EnvOverride path("PATH", bin.c_str());
    run_main(numbered_records(2) + kEnd, {kY, kSpace});
    ASSERT_EQ(screens_.size(), 3u);
    EXPECT_EQ(seen_text(1, 25, 10, static_cast<int>(std::strlen(c.told))), c.told);
    EXPECT_EQ(seen_text(1, 25, 12, 18), "Please Hit Anykey.");
    EXPECT_EQ(seen_text(2, 16, 5, 4), "R001");
    EXPECT_EQ(seen_text(2, 25, 10, 6), seen_text(0, 25, 10, 6));
}

INSTANTIATE_TEST_SUITE_P(
    Ends, CompanionFailureTest,
    testing::Values(FailedCompanion{"Fails", "exit 3", "\"RARA\" ended with status 3."},
                    FailedCompanion{"Missing", nullptr, "\"RARA\" ended with status 127."},
                    FailedCompanion{"Killed", "kill -TERM $$", "\"RARA\" ended with status 143."}),
    [](const testing::TestParamInfo<FailedCompanion>& param) { return param.param.name; });

TEST_F(CompanionTest, IsNotStartedWhenTheChangesCannotBeSaved) {
    const std::string folder = home_ / "data";
    std::filesystem::create_directory(folder);
    EnvOverride add("ZKM_ADD", (folder + "/ZKMADD.DAT").c_str());
    std::ofstream(folder + "/ZKMADD.DAT", std::ios::binary) << numbered_records(2) + kEnd;
    ASSERT_TRUE(open_address_book());
    load_current_record();
    play({kD, kY, kY, kSpace, kQ}, [&](std::size_t k) {
        if (k == 2) {
            std::filesystem::remove_all(folder);
            std::ofstream(folder) << "not a folder";
        }
    });
    run_main_screen();
    EXPECT_FALSE(std::filesystem::exists(home_ / "rara-args"));
    ASSERT_NE(book().image, nullptr);
    EXPECT_TRUE(book().modified);
    EXPECT_EQ(record_count(), 1);
    EXPECT_EQ(seen_text(3, 24, 9, 26), "ADDﾌｱｲﾙを、ｵｰﾌﾟﾝ出来ません");
    EXPECT_EQ(text(16, 5, 4), "R002");  // the main screen is back
}

}  // namespace
}  // namespace address_test
