// The address program's command line, its start when the file cannot be used, and the exit
// sequence: the Write question, and the rescue file when the write fails.
#include "startup.h"

#include <filesystem>
#include <fstream>

#include "address_screen.h"
#include "book.h"
#include "config.h"
#include "options.h"

namespace address_test {
namespace {

struct ParseCase {
    const char* name;
    std::vector<std::string> args;
    std::string parsed;  // as summary() gives it
};

// The start mode and search text, then "[", "@", "G", "D:" with the path and "S:" with the
// number when set.
std::string summary() {
    const AddressOptions& o = address_options();
    std::string s = "mode " + std::to_string(o.start_mode) + " '" + o.search_text + "'";
    if (o.started_by_manager) s += " [";
    if (o.keep_graphics) s += " @";
    if (config().flat_frames) s += " G";
    if (book().explicit_path) s += std::string(" D:") + book().path;
    if (o.number_given) s += std::string(" S:") + o.number;
    return s;
}

class CommandLineTest : public AddressScreenTest, public testing::WithParamInterface<ParseCase> {};

TEST_P(CommandLineTest, SetsTheOptions) {
    const ParseCase& c = GetParam();
    std::vector<const char*> argv{"zkmadd"};
    for (const std::string& a : c.args) argv.push_back(a.c_str());
    parse_address_command_line(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(summary(), c.parsed);
}

const std::string k127(127, 'p');

INSTANTIATE_TEST_SUITE_P(
    Options, CommandLineTest,
    testing::Values(
        ParseCase{"FromTheManager", {"/[", "/@", "/G"}, "mode 0 '' [ @ G"},
        ParseCase{"FrontArgumentWins", {"/Afirst", "/Asecond"}, "mode 3 'first'"},
        ParseCase{"LowerCaseLetters", {"-g", "/d/data/x.dat"}, "mode 0 '' G D:/data/x.dat"},
        ParseCase{"SearchTextCutTo25",
                  {"/A" + std::string(30, 'k')},
                  "mode 3 '" + std::string(25, 'k') + "'"},
        // A kanji that would straddle byte 25 is dropped whole.
        ParseCase{"SearchTextCutOnACharacter",
                  {"/A" + std::string(24, 'k') + "\x88\xa4"},
                  "mode 3 '" + std::string(24, 'k') + "'"},
        ParseCase{"LongestPath", {"/D" + k127}, "mode 0 '' D:" + k127},
        ParseCase{"LongerPathKeptWhole", {"/D" + k127 + k127}, "mode 0 '' D:" + k127 + k127},
        ParseCase{"UnknownAndShortArgumentsIgnored", {"/Z", "x", "", "/"}, "mode 0 ''"},
        ParseCase{"DialList", {"/[", "/T"}, "mode 1 '' ["}, ParseCase{"Pager", {"/p"}, "mode 2 ''"},
        ParseCase{"NumberDialledAtOnce", {"/S03-1234-5678"}, "mode 1 '' S:03-1234-5678"},
        ParseCase{
            "NumberCutTo39", {"/S" + std::string(45, '1')}, "mode 1 '' S:" + std::string(39, '1')},
        // The first of two start modes wins.
        ParseCase{"DialListBeforeNumber", {"/T", "/S0312"}, "mode 1 ''"},
        ParseCase{"NumberBeforePager", {"/S0312", "/P"}, "mode 1 '' S:0312"}),
    [](const testing::TestParamInfo<ParseCase>& p) { return p.param.name; });

TEST_F(AddressScreenTest, ExplicitPathIsOpened) {
    write_data(record({"OTHER"}) + kEnd, "OTHER.DAT");
    write_data(record({"HOME"}) + kEnd);
    play({kQ});
    run_program({"/D" + (home_ / "OTHER.DAT")});
    EXPECT_EQ(seen_text(0, 16, 5, 5), "OTHER");
}

TEST_F(AddressScreenTest, AFreshHomeOpensAnEmptyBookAndMakesNoFileUntilARecordIsAdded) {
    play({kQ});
    EXPECT_EQ(run_program({}), 0);
    ASSERT_EQ(screens_.size(), 1u);
    EXPECT_EQ(seen_text(0, 66, 15, 10), "DA:  1/  0");
    EXPECT_FALSE(std::filesystem::exists(data_path()));
}

TEST_F(AddressScreenTest, AFileThatCannotBeReadEndsTheProgramAfterTheMessages) {
    write_data("");
    play({kSpace, kSpace});
    run_program({});
    ASSERT_EQ(screens_.size(), 2u);
    EXPECT_EQ(seen_text(0, 25, 9, 32), "ＡＤＤ用データーが読み込めません");
    EXPECT_EQ(seen_text(1, 25, 9, 28), "データー構造が不正です・・・");
    EXPECT_EQ(seen_text(1, 25, 10, 30), "アドレスモードは使用出来ません");
    EXPECT_EQ(attr_at(screens_[1].text, 25, 10) >> 5, kRed);
    EXPECT_EQ(seen_text(1, 25, 12, 18), "Please Hit Anykey.");
}

struct ExitCase {
    const char* name;
    std::vector<uint16_t> keys;
    bool asked;
    bool written;
};

class ExitTest : public AddressScreenTest, public testing::WithParamInterface<ExitCase> {};

TEST_P(ExitTest, AsksBeforeWritingAChangedBook) {
    const ExitCase& c = GetParam();
    const std::string before = numbered_records(2) + kEnd;
    write_data(before);
    play(c.keys);
    run_program({});
    ASSERT_EQ(screens_.size(), c.keys.size()) << "the program ends after the last key";
    const std::size_t question = c.asked ? 3 : 0;
    EXPECT_EQ(seen_text(question, 34, 11, 11) == "Write  mode", c.asked);
    if (c.asked) {
        EXPECT_EQ(seen_text(question, 25, 13, 31), "データーを書き込みます   Yes/No");
        EXPECT_EQ(attr_at(screens_[question].text, 25, 13) >> 5, kCyan);
    }
    const std::string after = numbered_records(2).substr(kRecordSize) + kEnd;
    EXPECT_EQ(read_file(data_path()), c.written ? after : before);
    EXPECT_EQ(host::file_is_read_only(data_path().c_str()), c.written);
    // Everything given back: the cursor and the function-key line are shown again.
    EXPECT_TRUE(pc98::machine().cursor.shown);
    EXPECT_TRUE(pc98::machine().fkey_line);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ExitTest,
    testing::Values(ExitCase{"Unchanged", {kQ}, false, false},
                    ExitCase{"Yes", {kD, kY, kQ, kY}, true, true},
                    ExitCase{"Return", {kD, kY, kBs, kReturn}, true, true},
                    ExitCase{"No", {kD, kY, kEsc, kN}, true, false},
                    ExitCase{"OtherKeysIgnored", {kD, kY, kQ, kE, kSpace}, true, false}),
    [](const testing::TestParamInfo<ExitCase>& p) { return p.param.name; });

TEST_F(AddressScreenTest, AFailedWriteAtTheEndIsRetriedOrLeavesTheChangesInARescueFile) {
    const std::string folder = home_ / "data";
    std::filesystem::create_directory(folder);
    const std::string path = folder + "/ZKMADD.DAT";
    EnvOverride add("ZKM_ADD", path.c_str());
    std::ofstream(path, std::ios::binary) << numbered_records(2) + kEnd;
    const std::string reason = path + ": Not a directory";
    // Where the reason, then the rescue file, stood before each press, when in a box.
    std::vector<CellPlace> boxed;
    const auto in_a_box = [](const std::string& text) {
        const CellPlace p = find_on_screen(pc98::machine().text, text);
        return frame_around(p, static_cast<int>(text.size())) ? p : CellPlace{};
    };
    // D Y deletes, Q Y asks to write, which fails; R retries, which fails again; S rescues.
    play({kD, kY, kQ, kY, kR, kS, kSpace}, [&](std::size_t k) {
        if (k == 3) {
            std::filesystem::remove_all(folder);
            std::ofstream(folder) << "not a folder";
        }
        const std::vector<std::string> rescues = find_rescue_files(path);
        boxed.push_back(in_a_box(rescues.empty() ? reason : rescues[0]));
    });
    EXPECT_EQ(run_program({}), 1);
    ASSERT_EQ(screens_.size(), 7u);
    EXPECT_EQ(seen_text(4, 24, 9, 26), "ADDﾌｱｲﾙを、ｵｰﾌﾟﾝ出来ません");
    for (std::size_t k : {4u, 5u, 6u}) {
        EXPECT_GT(boxed[k].column, 1) << k;
        EXPECT_GE(boxed[k].line, 10) << k;  // under the failure message
    }
    EXPECT_EQ(seen_text(6, boxed[6].column - 2, boxed[6].line - 1, 18), "  Changes kept in:");
    const std::vector<std::string> rescues = find_rescue_files(path);
    ASSERT_EQ(rescues.size(), 1u);
    EXPECT_EQ(read_file(rescues[0]), numbered_records(2).substr(kRecordSize) + kEnd);
}

// The text of a line from column 1, without the blanks after it.
std::string seen_line(const std::vector<Seen>& screens, std::size_t k, int line) {
    std::string text = line_text(screens.at(k).text, 1, line, 80);
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

TEST_F(AddressScreenTest, ARescueFileCutShortIsNamedKeptAsideAndNeverMerged) {
    const std::string before = numbered_records(2) + kEnd;
    write_data(before);
    const std::string path = data_path();
    const std::string rescued = numbered_records(3) + kEnd;
    ASSERT_EQ(write_rescue_file(path, rescued, before), path + ".rescue");
    std::ofstream(path + ".rescue", std::ios::binary) << rescued.substr(0, 2 * kRecordSize + 120);
    play({kY, kSpace, kQ});
    EXPECT_EQ(run_program({}), 0);
    ASSERT_EQ(screens_.size(), 3u) << "Y is no answer to the notice";
    EXPECT_EQ(seen_line(screens_, 0, 6),
              "Damaged rescue files of an earlier run, never merged, are kept aside as:");
    EXPECT_EQ(seen_line(screens_, 0, 8), path + ".rescue.damaged");
    EXPECT_EQ(seen_line(screens_, 0, 9), "  cut short: 2 whole records and 120 bytes");
    EXPECT_EQ(seen_line(screens_, 0, 11), "Please Hit Anykey.");
    EXPECT_EQ(seen_text(2, 66, 15, 10), "DA:  1/  2");
    EXPECT_EQ(read_file(path), before);
    EXPECT_EQ(read_file(path + ".rescue.damaged"), rescued.substr(0, 2 * kRecordSize + 120));
    EXPECT_TRUE(find_rescue_files(path).empty());

    // The next start offers nothing.
    play({kQ});
    EXPECT_EQ(run_program({}), 0);
    EXPECT_EQ(screens_.size(), 1u);
    EXPECT_EQ(read_file(path), before);
}

TEST_F(AddressScreenTest, ASoundRescueBesideADamagedOneIsStillMergedOnYes) {
    const std::string before = numbered_records(2) + kEnd;
    write_data(before);
    const std::string path = data_path();
    const std::string rescued = numbered_records(3) + kEnd;
    ASSERT_EQ(write_rescue_file(path, rescued, before), path + ".rescue");
    // An older version's, without a record: its end line is gone.
    std::ofstream(path + ".rescue.1", std::ios::binary) << numbered_records(1);
    play({kY, kQ});
    EXPECT_EQ(run_program({}), 0);
    ASSERT_EQ(screens_.size(), 2u);
    EXPECT_EQ(seen_line(screens_, 0, 8), path + ".rescue");
    EXPECT_EQ(seen_line(screens_, 0, 10),
              "Damaged rescue files of an earlier run, never merged, are kept aside as:");
    EXPECT_EQ(seen_line(screens_, 0, 12), path + ".rescue.1.damaged");
    EXPECT_EQ(seen_line(screens_, 0, 13), "  cut short: 1 whole record and no end line");
    EXPECT_EQ(seen_line(screens_, 0, 15),
              "Y = merge them into the data now    N = keep them aside");
    EXPECT_EQ(seen_text(1, 66, 15, 10), "DA:  1/  3");
    EXPECT_EQ(read_file(path), rescued);
    EXPECT_EQ(read_file(path + ".rescue.1.damaged"), numbered_records(1));
    EXPECT_TRUE(find_rescue_files(path).empty());
}

}  // namespace
}  // namespace address_test
