// New, Edit and Dele from the main screen: which keys keep a record, the capacity of the
// book, and the deletion dialog.
#include "edit.h"

#include "address_screen.h"
#include "book.h"

namespace address_test {
namespace {

std::string read_of(int record_number) {
    return image_bytes(record_number * kRecordSize + 50, kFieldText);
}

std::string name_of(int record_number) {
    return image_bytes(record_number * kRecordSize + 100, kFieldText);
}

struct FieldKeysCase {
    const char* name;
    std::vector<uint16_t> keys;
    int records;       // afterwards
    const char* read;  // of the last record afterwards
    const char* name_field;
};

class FieldKeysTest : public AddressScreenTest,
                      public testing::WithParamInterface<FieldKeysCase> {};

TEST_P(FieldKeysTest, DecideWhetherTheRecordIsKept) {
    const FieldKeysCase& c = GetParam();
    run_main(record({"ABE", "Abe"}) + kEnd, c.keys);
    EXPECT_EQ(record_count(), c.records);
    EXPECT_EQ(read_of(c.records - 1), field_line(c.read).substr(0, kFieldText));
    EXPECT_EQ(name_of(c.records - 1), field_line(c.name_field).substr(0, kFieldText));
    EXPECT_EQ(book().modified, c.records != 1 || std::string(c.read) != "ABE");
    EXPECT_EQ(end_offset(), c.records * kRecordSize);
    // The card shows what the book holds.
    EXPECT_EQ(text(16, 5, 5), field_line(c.read).substr(0, 5));
}

INSTANTIATE_TEST_SUITE_P(
    NewAndEdit, FieldKeysTest,
    testing::Values(
        FieldKeysCase{"ReturnOnReadThenHomeOnTheRest",
                      script({{kN}, typed("KATO"), {kReturn}, repeated(kHome, 6)}), 2, "KATO", ""},
        FieldKeysCase{"HomeOnEveryField", script({{kN}, typed("KATO"), repeated(kHome, 7)}), 1,
                      "ABE", "Abe"},
        FieldKeysCase{"EscDropsTheFieldsBefore",
                      script({{kN}, typed("KATO"), {kReturn}, typed("Kato"), {kEsc}}), 1, "ABE",
                      "Abe"},
        FieldKeysCase{"ReturnOnNoteEnds", script({{kN}, repeated(kReturn, 7)}), 2, "", ""},
        FieldKeysCase{"UpOnReadStaysOnRead",
                      script({{kE, kUp}, typed("X"), {kReturn}, repeated(kHome, 6)}), 1, "XABE",
                      "Abe"},
        FieldKeysCase{"DownAcceptsAndUpGoesBack",
                      script({{kE, kDown}, typed("Y"), {kUp}, typed("Z"), repeated(kHome, 7)}), 1,
                      "ZABE", "YAbe"},
        FieldKeysCase{"MenuReturnOnEdit",
                      script({{kDown, kReturn}, typed("Q"), {kReturn}, repeated(kHome, 6)}), 1,
                      "QABE", "Abe"}),
    [](const testing::TestParamInfo<FieldKeysCase>& p) { return p.param.name; });

struct CapacityCase {
    int records;
    bool added;
};

class CapacityTest : public AddressScreenTest, public testing::WithParamInterface<CapacityCase> {};

TEST_P(CapacityTest, WithDosLimitsTheBookHoldsAt162Records) {
    const CapacityCase& c = GetParam();
    config().dos_limits = true;
    run_main(numbered_records(c.records) + kEnd,
             c.added ? script({{kN}, typed("NEW"), {kReturn}, repeated(kHome, 6)})
                     : std::vector<uint16_t>{kN, kSpace});
    EXPECT_EQ(record_count(), c.added ? c.records + 1 : c.records);
    if (c.added) {
        EXPECT_EQ(read_of(c.records), field_line("NEW").substr(0, kFieldText));
        EXPECT_EQ(text(65, 15, 12), " DA:162/162 ");
        return;
    }
    EXPECT_EQ(seen_text(1, 16, 5, 26), "ﾃﾞｰﾀｰ件数がｵｰﾊﾞｰしています");
    EXPECT_EQ(attr_at(screens_[1].text, 16, 5) >> 5, kRed);
    EXPECT_EQ(seen_text(1, 16, 7, 18), "Please Hit Anykey.");
    EXPECT_FALSE(book().modified);
    // The card is as it was: the first record, under the counter of the full book.
    EXPECT_EQ(text(16, 5, 4), "R001");
    EXPECT_EQ(text(16, 7, 4), "Name");
    EXPECT_EQ(text(65, 15, 12), " DA:  1/162 ");
}

INSTANTIATE_TEST_SUITE_P(Limit, CapacityTest,
                         testing::Values(CapacityCase{161, true}, CapacityCase{162, false}));

// Edit and RETURN through every field changes no byte, even of fields longer than the editor
// takes or filled to the record's 48 bytes; a typed postcode takes eight characters.
TEST_F(AddressScreenTest, EditWithoutTypingKeepsEveryFieldByteIdentical) {
    const std::string full(48, 'r');
    const std::string stored =
        record({full, std::string(28, 'n'), "1234567", full, "", full, full});
    write_data(stored + kEnd);
    play(script({{kE}, repeated(kReturn, 7), {kQ}}));
    run_program({});
    EXPECT_EQ(read_file(data_path()), stored + kEnd);
    EXPECT_FALSE(book().modified);

    play(script({{kE, kDown, kDown}, typed("100-0001"), repeated(kReturn, 5), {kQ, kY}}));
    run_program({});
    EXPECT_EQ(read_file(data_path()),
              record({full, std::string(28, 'n'), "100-0001", full, "", full, full}) + kEnd);
}

TEST_F(AddressScreenTest, EditInABookWithoutRecordsAddsOneBeforeTheEndLine) {
    run_main(kEnd, script({{kE}, typed("SOLO"), repeated(kReturn, 7)}));
    EXPECT_EQ(record_count(), 1);
    EXPECT_EQ(image_bytes(0, 400 + 17), record({"SOLO"}) + kEnd);
}

struct DeleteCase {
    const char* name;
    int records;
    std::vector<uint16_t> answer;
    int left;
    const char* message;  // on line 13
};

class DeleteTest : public AddressScreenTest, public testing::WithParamInterface<DeleteCase> {};

TEST_P(DeleteTest, TheDialogDecides) {
    const DeleteCase& c = GetParam();
    // The second record is current, so a deletion shows the first one afterwards.
    run_main(numbered_records(c.records) + kEnd, script({{kRollUp, kD}, c.answer}));
    EXPECT_EQ(seen_text(2, 30, 11, 12), "Delete  mode");
    EXPECT_EQ(seen_text(2, 27, 13, 26).find(c.message), 0u) << seen_text(2, 27, 13, 26);
    EXPECT_EQ(record_count(), c.left);
    EXPECT_EQ(book().modified, c.left != c.records);
    if (c.left < c.records) {
        EXPECT_EQ(text(16, 5, 4), "R001");
        EXPECT_EQ(read_of(1), field_line("R003").substr(0, kFieldText));
    } else if (c.records > 1) {
        EXPECT_EQ(text(16, 5, 4), "R002");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, DeleteTest,
    testing::Values(DeleteCase{"Yes", 3, {kY}, 2, "ｱﾄﾞﾚｽ･ﾃﾞｰﾀｰを削除します"},
                    DeleteCase{"Return", 3, {kReturn}, 2, "ｱﾄﾞﾚｽ･ﾃﾞｰﾀｰを削除します"},
                    DeleteCase{"Space", 3, {kSpace}, 3, "ｱﾄﾞﾚｽ･ﾃﾞｰﾀｰを削除します"},
                    DeleteCase{"OtherKeysThenNo", 3, {kE, kQ, kN}, 3, "ｱﾄﾞﾚｽ･ﾃﾞｰﾀｰを削除します"},
                    DeleteCase{"OnlyRecord", 1, {kY}, 1, "これ以上の削除はできません"},
                    DeleteCase{"EmptyBook", 0, {kY}, 0, "これ以上の削除はできません"}),
    [](const testing::TestParamInfo<DeleteCase>& p) { return p.param.name; });

}  // namespace
}  // namespace address_test
