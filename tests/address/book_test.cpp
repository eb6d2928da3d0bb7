/*
 * Checks the address book as a file: opening, editing, saving, switching and rescuing it, mostly
 * by comparing the bytes on disk with bytes put together by record() and kEnd. Edits take one path
 * through the one open book: current holds the byte offset of a record, loading copies that record
 * into book().record, the test changes fields there, and storing or committing puts them back into
 * the image, which a save writes out. A test that moves current therefore loads before it reads a
 * field. Tests that expect a message queue key presses with feed first, since the program then
 * waits for a key.
 */
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "book_fixture.h"
#include "support/files.h"

namespace book_test {
namespace {

// Loaded text comes back with its padding: a Tel1 of "03-1111" is 7 characters and 41 blanks. A
// field of a new record or of the empty slot is the empty string instead.
std::string field_of(int k) {
    return std::string(book().record.fields[k]);
}

// Replaces the whole text, padding included, and cuts it to the buffer with room for the
// terminating NUL. It changes just the edit buffer: without store_current_record or
// commit_new_record after it the image keeps the old bytes.
void set_field(int k, const char* text) {
    std::snprintf(book().record.fields[k], sizeof book().record.fields[k], "%s", text);
}

TEST_F(BookTest, SavedFileDropsTheTailAndIsReadOnlyBetweenSaves) {
    const std::string records = record({"ABE", "Abe"}) + record({"BAN", "Ban"});
    open_with(records + kEnd + "notes after the end\r\n\x1A");
    EXPECT_EQ(record_count(), 2);
    // No field was edited, so the test marks the book changed itself.
    book().modified = true;
    ASSERT_TRUE(save_address_book());
    EXPECT_EQ(read_file(data_path()), records + kEnd);
    EXPECT_TRUE(host::file_is_read_only(data_path().c_str()));

    // current counts bytes, not records, so kRecordSize is the second record. The file is
    // read-only by now, and the save inside close_address_book must still get its bytes through
    // and leave it read-only again.
    book().current = kRecordSize;
    load_current_record();
    set_field(kName, "Banno");
    store_current_record();
    ASSERT_TRUE(close_address_book());
    EXPECT_FALSE(book().modified);
    EXPECT_EQ(book().image, nullptr);
    EXPECT_EQ(read_file(data_path()), record({"ABE", "Abe"}) + record({"BAN", "Banno"}) + kEnd);
    EXPECT_TRUE(host::file_is_read_only(data_path().c_str()));
}

TEST_F(BookTest, AddEditDeleteGiveTheFileBytes) {
    open_with(record({"ABE", "Abe", "1000001", "03-1111"}) + record({"BAN"}) + kEnd);
    load_current_record();
    EXPECT_EQ(field_of(kTel1), field_line("03-1111").substr(0, kFieldText));

    set_field(kAddr, "Tokyo");
    store_current_record();
    // This call empties the edit buffer, as the next check shows, so the address typed into the
    // first record has to be stored before it.
    ASSERT_TRUE(begin_new_record());
    EXPECT_EQ(field_of(kRead), "");
    set_field(kRead, "CHO");
    set_field(kNote, "new");
    commit_new_record();
    // The commit puts the record behind the two others and makes it current: 2 * 400 = 800 bytes
    // from the start.
    EXPECT_EQ(book().current, 2 * kRecordSize);
    EXPECT_EQ(record_count(), 3);
    ASSERT_TRUE(save_address_book());
    // "Tokyo" and "CHO" went into the buffer without padding; in the file they must be filled with
    // blanks to 48 bytes.
    EXPECT_EQ(read_file(data_path()), record({"ABE", "Abe", "1000001", "03-1111", "", "Tokyo"}) +
                                          record({"BAN"}) +
                                          record({"CHO", "", "", "", "", "", "new"}) + kEnd);

    // Deleting the first record leaves no gap: the other two move up by one record and the end
    // line follows them.
    book().current = 0;
    delete_current_record();
    EXPECT_EQ(record_count(), 2);
    ASSERT_TRUE(save_address_book());
    EXPECT_EQ(read_file(data_path()),
              record({"BAN"}) + record({"CHO", "", "", "", "", "", "new"}) + kEnd);
}

// Editing the empty slot of a book without records must never write over the end line.
TEST_F(BookTest, EmptyBookKeepsItsEndLineUntilARecordIsAdded) {
    open_with(kEnd);
    EXPECT_EQ(record_count(), 0);
    EXPECT_FALSE(current_is_record());
    load_current_record();
    for (int k = 0; k < kFields; ++k) EXPECT_EQ(field_of(k), "") << k;

    // With no record under current, storing and deleting must both leave the image alone; a record
    // stored at offset 0 would cover the end line there.
    set_field(kRead, "ABE");
    store_current_record();
    delete_current_record();
    EXPECT_FALSE(book().modified);
    EXPECT_EQ(end_offset(), 0);

    ASSERT_TRUE(begin_new_record());
    set_field(kRead, "ABE");
    commit_new_record();
    EXPECT_EQ(book().current, 0);
    ASSERT_TRUE(close_address_book());
    EXPECT_EQ(read_file(data_path()), record({"ABE"}) + kEnd);
}

TEST_F(BookTest, WithDosLimitsThe162ndRecordIsTheLast) {
    config().dos_limits = true;
    open_with(numbered_records(161) + kEnd);
    ASSERT_TRUE(begin_new_record());
    set_field(kRead, "LAST");
    commit_new_record();
    EXPECT_EQ(record_count(), 162);
    // 162 records of 400 bytes put the end line at offset 64800.
    const int full = kDosRecords * kRecordSize;
    EXPECT_EQ(end_offset(), full);

    // Away from the last record, so that a refusal that still moved current would show.
    book().current = 5 * kRecordSize;
    // The 17 bytes past the records are the end line with its CR LF, so the comparison also
    // notices a refused record that moved or overwrote it.
    const std::string before = image_bytes(0, full + 17);
    EXPECT_FALSE(begin_new_record());
    EXPECT_EQ(book().current, 5 * kRecordSize);
    EXPECT_EQ(image_bytes(0, full + 17), before);
    ASSERT_TRUE(save_address_book());
    EXPECT_EQ(read_file(data_path()), numbered_records(161) + record({"LAST"}) + kEnd);
}

TEST_F(BookTest, FieldTextLikeTheEndLineDoesNotCutTheBook) {
    // The look-alikes start at byte 50, the Read line of the first record, and at byte 752, two
    // blanks into the Note line of the second. Neither is a multiple of 400, where the real end
    // line stands.
    const std::string bytes =
        record({"ADDRES_DAT_END:"}) + record({"X", "", "", "", "", "", "  ADDRES_DAT_END:"}) + kEnd;
    open_with(bytes);
    EXPECT_EQ(record_count(), 2);
    book().modified = true;
    ASSERT_TRUE(close_address_book());
    EXPECT_EQ(read_file(data_path()), bytes);
}

TEST_F(BookTest, AMissingFileIsAnEmptyBookWhoseFileTheFirstSaveMakes) {
    ASSERT_TRUE(open_address_book());
    EXPECT_EQ(record_count(), 0);
    // Opening succeeds without a file and must not create one; it appears with the save in
    // close_address_book.
    EXPECT_FALSE(std::filesystem::exists(data_path()));
    ASSERT_TRUE(begin_new_record());
    set_field(kRead, "FIRST");
    commit_new_record();
    ASSERT_TRUE(close_address_book());
    EXPECT_EQ(read_file(data_path()), record({"FIRST"}) + kEnd);
}

// Each field that the user did not change keeps its bytes: a stray LF inside one (a file from
// DOS or an editor) must not become CR LF and push the end line off its record boundary.
TEST_F(BookTest, ASaveKeepsTheBytesOfUnchangedFieldsAndTheRecordBoundaries) {
    const std::string odd = record({"ABE", "taro\nhanako"});
    open_with(odd + record({"BAN"}) + kEnd);
    load_current_record();
    set_field(kTel1, "03-1234");
    store_current_record();
    ASSERT_TRUE(close_address_book());
    const std::string saved = read_file(data_path());
    // 2 * 400 + 17 = 817 bytes; a LF grown into CR LF would make it 818.
    ASSERT_EQ(saved.size(), 2u * kRecordSize + kEnd.size());
    EXPECT_EQ(saved.substr(0, 2 * kFieldLine), odd.substr(0, 2 * kFieldLine));
    EXPECT_EQ(saved.substr(2 * kFieldLine, kFieldLine), odd.substr(2 * kFieldLine, kFieldLine));
    EXPECT_EQ(saved.substr(4 * kFieldLine, kFieldLine), field_line("03-1234"));
    EXPECT_EQ(saved.substr(kRecordSize), record({"BAN"}) + kEnd);
    ASSERT_TRUE(open_address_book());
    EXPECT_EQ(record_count(), 2);
}

struct BadFile {
    const char* name;
    std::string bytes;
    bool read_message;  // the "cannot read" message is shown
};

// Joins the book fixture to the parameter, so each bad file is tried with a home and a machine of
// its own.
class BadFileTest : public BookTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(BadFileTest, OpenFailsAndHoldsNoImage) {
    const BadFile& bad = GetParam();
    write_data(bad.bytes);
    feed({kEsc});
    EXPECT_FALSE(open_address_book());
    EXPECT_EQ(book().image, nullptr);
    // feed notes one screen per wait for a key, so the count tells whether a message stopped the
    // program: one wait with it, none without.
    ASSERT_EQ(seen_.size(), bad.read_message ? 1U : 0U);
    if (bad.read_message) {
        // The top three bits of the attribute are the colour. The message is looked for on the
        // screen saved during the wait, because the key takes it away, as the next check confirms.
        EXPECT_EQ(attr_at(seen_[0], 25, 9) >> 5, 2);
        EXPECT_EQ(char_word(pc98::machine().text, 25, 9), pc98::kBlankCell);
    }
}

// The name given to each file becomes part of its test's name, so it must be unique and hold just
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Files, BadFileTest,
    ::testing::Values(BadFile{"Empty", "", true}, BadFile{"NoEndLine", record({"ABE"}), false},
                      // A record one byte short puts the end line off the record boundary.
                      BadFile{"EndLineOffBoundary", record({"ABE"}).substr(1) + kEnd, false}),
    [](const auto& test) { return std::string(test.param.name); });

// A book far beyond the DOS program's 162 records: every record reads, one edit changes only
// its field, and a save writes the rest byte for byte.
TEST_F(BookTest, ABookOf2000RecordsLoadsEditsOneAndSavesTheRestByteForByte) {
    const std::string bytes = numbered_records(2000) + kEnd;
    open_with(bytes);
    ASSERT_EQ(record_count(), 2000);
    // The last record starts at 1999 * 400 = 799600; numbering starts at 1, so it reads R2000.
    book().current = 1999 * kRecordSize;
    load_current_record();
    EXPECT_EQ(field_of(kRead), field_line("R2000").substr(0, kFieldText));
    book().current = 1234 * kRecordSize;
    load_current_record();
    set_field(kTel1, "03-1235");
    store_current_record();
    ASSERT_TRUE(save_address_book());
    std::string expected = bytes;
    // Tel1 of the edited record starts at 1234 * 400 + 4 * 50 = 493800; its 50 bytes are the sole
    // difference from the original.
    expected.replace(1234 * kRecordSize + 4 * kFieldLine, kFieldLine, field_line("03-1235"));
    EXPECT_EQ(read_file(data_path()), expected);

    // Past the DOS program's image a new record still goes before the end line.
    ASSERT_TRUE(begin_new_record());
    set_field(kRead, "NEW");
    commit_new_record();
    ASSERT_TRUE(close_address_book());
    EXPECT_EQ(read_file(data_path()),
              expected.substr(0, 2000 * kRecordSize) + record({"NEW"}) + kEnd);
}

// A file is refused whole, never cut to the records that fit, and stays as it is.
TEST_F(BookTest, ABookBeyondItsLimitIsRefusedWithItsFileUntouched) {
    struct Case {
        bool dos_limits;
        int records;  // the most a book takes
        const char* says;
    };
    for (const Case& c : {Case{true, kDosRecords, "more than DOS_LIMITS:+ takes (162 cards)"},
                          Case{false, kMaxRecords, "more than a book holds (100000 cards)"}}) {
        SCOPED_TRACE(c.records);
        config().dos_limits = c.dos_limits;
        const std::string full = numbered_records(c.records);
        open_with(full + kEnd);
        EXPECT_EQ(record_count(), c.records);
        EXPECT_FALSE(begin_new_record());
        // The full book is dropped before the larger file takes its place, so the null image
        // checked below comes from the refused open.
        book_reset();

        const std::string over = full + record({"ONE MORE"}) + kEnd;
        write_data(over);
        std::string failure;
        // This way of opening hands the reason back in a string, so no key presses are queued
        // here.
        EXPECT_FALSE(open_address_book_from_shell(failure));
        EXPECT_EQ(book().image, nullptr);
        EXPECT_NE(failure.find(data_path() + ": it is larger than "), std::string::npos) << failure;
        EXPECT_NE(failure.find(c.says), std::string::npos) << failure;
        EXPECT_EQ(read_file(data_path()), over);
        book_reset();
        std::filesystem::remove(data_path());
    }
    // Without DOS_LIMITS:+ the 163rd record is one like any other.
    config().dos_limits = false;
    open_with(numbered_records(kDosRecords + 1) + kEnd);
    EXPECT_EQ(record_count(), kDosRecords + 1);
}

// Rescue files hold the book whole at any size, and merge back into it.
TEST_F(BookTest, ARescueFileOfALargeBookIsSoundAndMergesBack) {
    const std::string bytes = numbered_records(2000) + kEnd;
    open_with(bytes);
    book().current = 1500 * kRecordSize;
    // Zero-based record 1500 is R1501. The deletion is not saved to the data file; the rescue file
    // carries it.
    delete_current_record();
    rescue_address_book();
    const std::vector<std::string> rescues = find_rescue_files(data_path());
    ASSERT_EQ(rescues.size(), 1u);
    EXPECT_TRUE(check_rescue_file(rescues[0], address_file_kind()).sound);
    book_reset();
    std::string reason;
    ASSERT_TRUE(merge_rescue_file(data_path(), rescues[0], address_file_kind(), reason)) << reason;
    std::string expected = bytes;
    // 400 bytes from offset 600000 go. After a merge that succeeded the rescue file must be gone
    // too, so that it cannot be offered again.
    expected.erase(1500 * kRecordSize, kRecordSize);
    EXPECT_EQ(read_file(data_path()), expected);
    EXPECT_TRUE(find_rescue_files(data_path()).empty());
}

// Only the system limits a path: a home folder of more than 200 bytes opens, changes and
// saves its book like any other.
TEST_F(BookTest, AHomeOfAnyLengthOpensChangesAndSaves) {
    const std::filesystem::path deep =
        std::filesystem::path(home_.path()) / std::string(100, 'h') / std::string(100, 'o');
    std::filesystem::create_directories(deep);
    ASSERT_GE(deep.string().size(), 200u);
    std::ofstream(deep / "ZKMADD.DAT", std::ios::binary) << record({"ABE"}) + kEnd;
    EnvOverride home("ZK_HOME", deep.c_str());
    ASSERT_TRUE(open_address_book());
    EXPECT_EQ(book().path, (deep / "ZKMADD.DAT").string());
    EXPECT_EQ(record_count(), 1);
    // Four bytes take the NUL along with "Abe", which ends the field before its old padding. No
    // load comes first: opening has already put the first record into the buffer.
    std::memcpy(book().record.fields[kName], "Abe", 4);
    store_current_record();
    ASSERT_TRUE(save_address_book());
    const std::string saved = read_file(deep / "ZKMADD.DAT");
    EXPECT_NE(saved.find("Abe"), std::string::npos);
    EXPECT_EQ(saved.size(), record({"ABE"}).size() + kEnd.size());
}

TEST_F(BookTest, PathFromTheVariableTheExplicitPathAndLowerCaseCopies) {
    TempDir other;
    std::ofstream(other / "mine.dat", std::ios::binary) << record({"VAR"}) + kEnd;
    write_data(record({"LOWER"}) + record({"CASE"}) + kEnd, "zkmadd.dat");
    // ZKM_ADD is unset by the fixture, so the book is looked for in the home, where the lower-case
    // file stands in for ZKMADD.DAT.
    ASSERT_TRUE(open_address_book());
    EXPECT_EQ(record_count(), 2);
    ASSERT_TRUE(close_address_book());

    const std::string variable = other / "mine.dat";
    EnvOverride add("ZKM_ADD", variable.c_str());
    ASSERT_TRUE(open_address_book());
    EXPECT_EQ(book().path, variable);
    EXPECT_EQ(record_count(), 1);

    // A path given outright wins over ZKM_ADD, which is still set, and it too finds the lower-case
    // copy; book().path then holds the name found, not the name asked for.
    ASSERT_TRUE(switch_address_book((home_ / "ZKMADD.DAT").c_str()));
    EXPECT_EQ(book().path, (home_ / "zkmadd.dat"));
    EXPECT_TRUE(book().explicit_path);
    EXPECT_EQ(record_count(), 2);
}

// The folder of the data file turns into a plain file: no write there can succeed.
void break_folder(const std::string& folder) {
    // This also removes the rescue file and its .base written beside the data, which is why a
    // later search finds a single rescue file.
    std::filesystem::remove_all(folder);
    std::ofstream(folder) << "not a folder";
}

TEST_F(BookTest, FailedSaveKeepsTheBookOpenAndTheRescueFileHoldsTheChanges) {
    const std::string folder = home_ / "data";
    std::filesystem::create_directory(folder);
    const std::string path = folder + "/ZKMADD.DAT";
    const std::string before = record({"ABE"}) + kEnd;
    std::ofstream(path, std::ios::binary) << before;
    EnvOverride add("ZKM_ADD", path.c_str());
    ASSERT_TRUE(open_address_book());
    set_field(kRead, "CHANGED");
    store_current_record();

    const address_book& b = book();
    // Besides the changed book, this writes the bytes the book was opened with to a second file
    // ending in .base.
    std::string rescue = write_rescue_file(b.file.path, address_file_bytes(), b.file.base);
    EXPECT_EQ(rescue, path + ".rescue");
    EXPECT_EQ(read_file(rescue), record({"CHANGED"}) + kEnd);
    EXPECT_EQ(read_file(rescue + ".base"), before);

    break_folder(folder);
    // One press for the box that the failed close shows and one for the box of the failed switch
    // below.
    feed({kSpace, kSpace});
    EXPECT_FALSE(close_address_book());
    ASSERT_NE(book().image, nullptr);
    EXPECT_TRUE(book().modified);
    // Columns are counted, not characters: 12 half-width cells and 7 full-width characters of two
    // cells make 26.
    EXPECT_EQ(line_text(pc98::machine().text, 24, 9, 26), "ADDﾌｱｲﾙを、ｵｰﾌﾟﾝ出来ません");
    EXPECT_EQ(attr_at(pc98::machine().text, 24, 9) >> 5, 6);
    EXPECT_NE(char_word(pc98::machine().text, 24, 10), pc98::kBlankCell);
    EXPECT_EQ(book().save_error, "Not a directory");
    // The file and the reason in a box of their own under those lines, until a key.
    ASSERT_EQ(seen_.size(), 1u);
    const std::string told = path + ": Not a directory";
    // Lines count from 1, so 0 means not found yet and ends the search at the first hit. Without a
    // hit told_column is npos, which would pass its own check, so told_line has to be checked as
    // well.
    int told_line = 0;
    size_t told_column = 0;
    for (int line = 1; line <= 25 && told_line == 0; ++line)
        if ((told_column = line_text(seen_[0], 1, line, 80).find(told)) != std::string::npos)
            told_line = line;
    EXPECT_GT(told_line, 10);
    EXPECT_GT(told_column, 1u) << "within the box's edge, not from column 1";
    for (int line = 11; line <= 25; ++line)
        EXPECT_EQ(line_text(pc98::machine().text, 1, line, 80).find(told), std::string::npos)
            << "the box is gone after its key";
    // A switch saves the present book first; as that fails again, the book stays open with its
    // changes.
    EXPECT_FALSE(switch_address_book(data_path().c_str()));
    EXPECT_TRUE(book().modified);
    EXPECT_EQ(seen_.size(), 2u) << "switching told the same";

    // With its own folder gone, the rescue file goes to the home, named for its data file.
    rescue = write_rescue_file(b.file.path, address_file_bytes(), b.file.base);
    // rfind from position 0 tests for a prefix; what stands between the prefix and ".rescue" is
    // left open.
    EXPECT_EQ(rescue.rfind(home_ / "ZKMADD.DAT.", 0), 0u) << rescue;
    EXPECT_EQ(rescue.substr(rescue.size() - 7), ".rescue");
    EXPECT_EQ(read_file(rescue), record({"CHANGED"}) + kEnd);
    EXPECT_EQ(find_rescue_files(path), std::vector<std::string>{rescue});
}

TEST_F(BookTest, AWholeAddressFileIsWholeRecordsThenTheEndLineWithCrLf) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string damage;  // empty: whole
    };
    const std::string three = numbered_records(3);
    // Unlike an end line off its boundary in a file being opened, blanks before it are accepted by
    // this check. A cut end line counts as loose bytes: 400 bytes and "ADDRES_DAT_E" give 1 whole
    // record and 12 bytes.
    for (const Case& c : {
             Case{"records", three + kEnd, ""},
             Case{"no records", kEnd, ""},
             Case{"end line after blanks", three + "  " + kEnd, ""},
             Case{"cut mid-record", (three + kEnd).substr(0, 2 * kRecordSize + 120),
                  "cut short: 2 whole records and 120 bytes"},
             Case{"missing end line", three, "cut short: 3 whole records and no end line"},
             Case{"empty", "", "cut short: 0 whole records and no end line"},
             Case{"cut in the end line", three.substr(0, kRecordSize) + "ADDRES_DAT_E",
                  "cut short: 1 whole record and 12 bytes"},
             Case{"end line without CR LF",
                  three + "ADDRES_DAT_END:", "cut short: the end line has no CR LF"},
             Case{"end line with LF only", three + "ADDRES_DAT_END:\n",
                  "cut short: the end line has no CR LF"},
             Case{"bytes after the end line", three + kEnd + "xyz", "3 bytes after the end line"},
         }) {
        SCOPED_TRACE(c.name);
        std::string damage;
        EXPECT_EQ(address_file_kind().check(c.bytes, damage), c.damage.empty());
        EXPECT_EQ(damage, c.damage);
    }
}

TEST_F(BookTest, SwitchToAFileThatCannotBeOpenedLeavesThePreviousBookUsable) {
    open_with(record({"ABE"}) + record({"BAN"}) + kEnd);
    book().current = kRecordSize;
    set_field(kRead, "BANNO");
    store_current_record();
    // The empty file brings up the "cannot read" message, which waits for this key.
    feed({kEsc});
    write_data("", "empty.dat");
    EXPECT_FALSE(switch_address_book((home_ / "empty.dat").c_str()));
    EXPECT_EQ(book().path, data_path());
    EXPECT_FALSE(book().explicit_path);
    EXPECT_EQ(record_count(), 2);
    // The edit is on disk although the switch failed: the old book was saved before the new file
    // was tried.
    EXPECT_EQ(read_file(data_path()), record({"ABE"}) + record({"BANNO"}) + kEnd);

    // The kept offset lies beyond the one record of the next book.
    std::ofstream(home_ / "one.dat", std::ios::binary) << record({"ONE"}) + kEnd;
    // Offset 400 is where the end line of a one-record book stands, so current must fall back to 0
    // and that record must be loaded.
    ASSERT_TRUE(switch_address_book((home_ / "one.dat").c_str()));
    EXPECT_EQ(book().current, 0);
    EXPECT_EQ(field_of(kRead), field_line("ONE").substr(0, kFieldText));
}

}  // namespace
}  // namespace book_test
