#include "sort.h"

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "book_fixture.h"
#include "sjis.h"

namespace book_test {
namespace {

using SortTest = BookTest;

// The Name fields of the records in image order, up to their padding.
std::vector<std::string> names() {
    std::vector<std::string> out;
    for (int r = 0; r < record_count(); ++r) {
        std::string name = image_bytes(r * kRecordSize + 100, kFieldText);
        out.push_back(name.substr(0, name.find(' ')));
    }
    return out;
}

std::string mixed_book() {
    struct Row {
        std::string read, name, addr, note;
    };
    const std::vector<Row> rows{
        {"ab", "n1", sj("ｱｵｷ"), "3"},
        {"abc", "n2", "ABE", "1"},
        {sj("山田"), "n3", sj("東京"), "2"},
        {sj("ｲﾄｳ"), "n4", "abc", "4"},
        {"ABE", "n5", "", "0"},
        {"\xE0\x40", "n6", "\xE0\x40", "5"},
    };
    std::string bytes;
    for (const Row& r : rows) bytes += record({r.read, r.name, "", "", "", r.addr, r.note});
    return bytes + kEnd;
}

struct SortCase {
    const char* name;
    int key_offset;
    std::vector<std::string> order;
};

class SortKeyTest : public BookTest, public ::testing::WithParamInterface<SortCase> {};

// Raw bytes, unsigned: ASCII, then lead bytes 81h-9Fh, half-width katakana, lead bytes E0h-EFh;
// a shorter text first, since its padding is 20h.
TEST_P(SortKeyTest, OrdersByTheRawBytesOfTheKeyField) {
    open_with(mixed_book());
    ASSERT_TRUE(sort_records(GetParam().key_offset));
    EXPECT_TRUE(book().modified);
    EXPECT_EQ(names(), GetParam().order);
    EXPECT_EQ(end_offset(), 6 * kRecordSize);
    ASSERT_TRUE(save_address_book());
    EXPECT_EQ(read_file(data_path()).size(), 6U * kRecordSize + kEnd.size());
}

INSTANTIATE_TEST_SUITE_P(
    Keys, SortKeyTest,
    ::testing::Values(SortCase{"Read", kSortRead, {"n5", "n1", "n2", "n3", "n4", "n6"}},
                      SortCase{"Addr", kSortAddr, {"n5", "n2", "n4", "n3", "n1", "n6"}},
                      SortCase{"Note", kSortNote, {"n5", "n2", "n3", "n1", "n4", "n6"}}),
    [](const auto& test) { return std::string(test.param.name); });

// The pass pairing records 3 and 5 carries the fifth "A" past the fourth.
TEST_F(SortTest, EqualKeysEndInTheOrderThePassesGive) {
    std::string bytes;
    for (const char* read : {"A", "A", "B", "A", "A"}) bytes += record({read, ""});
    for (int k = 0; k < 5; ++k)
        bytes[static_cast<std::size_t>(k * kRecordSize + 100)] = static_cast<char>('1' + k);
    open_with(bytes + kEnd);
    ASSERT_TRUE(sort_records(kSortRead));
    EXPECT_EQ(names(), (std::vector<std::string>{"1", "2", "5", "4", "3"}));
}

TEST_F(SortTest, WithDosLimitsASortWithoutRoomForTheScratchSlotChangesNothing) {
    config().dos_limits = true;
    open_with(numbered_records(162) + kEnd);
    // An end line whose LF lies 400 bytes on leaves too little room behind it.
    const int full = kDosRecords * kRecordSize;
    std::memset(book().image + full + 15, ' ', 400);
    book().image[full + 415] = '\n';
    book().end_after = full + 416;
    const std::string before = image_bytes(0, kDosImageSize);
    feed({kEsc});
    EXPECT_FALSE(sort_records(kSortRead));
    EXPECT_EQ(seen_.size(), 1U);
    EXPECT_EQ(line_text(seen_[0], 25, 17, 18), "Please Hit Anykey.");
    EXPECT_EQ(image_bytes(0, kDosImageSize), before);
    EXPECT_FALSE(book().modified);
    EXPECT_EQ(long_beeps(), 1);
}

// A text of whole characters up to a field's 48 bytes: kana of both widths, kanji, ASCII,
// digits and blanks; empty now and then.
std::string random_text(std::mt19937& random) {
    static const std::vector<std::string> kPieces = {
        " ",      "  ",     "a",      "A",        "z",        "0",      "9",
        "-",      sj("ｱ"),  sj("ﾝ"),  sj("ｶﾞ"),   sj("あ"),   sj("ん"), sj("ア"),
        sj("山"), sj("田"), sj("一"), "\xE0\x40", "\xEA\xA4", sj("〓"), sj("　")};
    std::string text;
    const int pieces = std::uniform_int_distribution<int>(0, 30)(random) % 17;
    for (int k = 0; k < pieces; ++k) {
        const std::string& piece =
            kPieces[std::uniform_int_distribution<std::size_t>(0, kPieces.size() - 1)(random)];
        if (text.size() + piece.size() > kFieldText) break;
        text += piece;
    }
    return text;
}

// Keys drawn from a few texts, so that many are alike; the Name tells every record apart, so
// that the order of equal keys shows.
std::string random_book(std::mt19937& random, int records) {
    std::vector<std::string> texts(static_cast<std::size_t>(records / 4 + 1));
    for (std::string& t : texts) t = random_text(random);
    std::uniform_int_distribution<std::size_t> pick(0, texts.size() - 1);
    std::string bytes;
    for (int r = 0; r < records; ++r)
        bytes += record({texts[pick(random)], std::to_string(r), "", "", "", texts[pick(random)],
                         texts[pick(random)]});
    return bytes + kEnd;
}

TEST_F(SortTest, TheKeyedSortEndsInTheOrderOfTheFourPasses) {
    std::mt19937 random(1994);
    constexpr int kKeys[] = {kSortRead, kSortAddr, kSortNote};
    for (int round = 0; round < 1000; ++round) {
        const int records = std::uniform_int_distribution<int>(0, 300)(random);
        const int key = kKeys[round % 3];
        const std::string bytes = random_book(random, records);
        open_with(bytes);
        ASSERT_TRUE(sort_records_in_four_passes(key));
        const std::string four_passes = image_bytes(0, static_cast<int>(bytes.size()));
        book_reset();
        open_with(bytes);
        sort_records_by_key(key);
        ASSERT_EQ(image_bytes(0, static_cast<int>(bytes.size())), four_passes)
            << "round " << round << ", " << records << " records, key at " << key;
        EXPECT_TRUE(book().modified);
        book_reset();
    }
}

}  // namespace
}  // namespace book_test
