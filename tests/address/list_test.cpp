#include "list.h"

#include <string>
#include <vector>

#include "book_fixture.h"

namespace book_test {
namespace {

using ListTest = BookTest;

std::string position(const pc98::TextVram& text) {
    return line_text(text, 27, 4, 18);
}

std::string row_read(const pc98::TextVram& text, int line) {
    return line_text(text, 6, line, 4);
}

bool highlighted(const pc98::TextVram& text, int line) {
    return (attr_at(text, 6, line) & pc98::kAttrReverse) != 0 &&
           (attr_at(text, 75, line) & pc98::kAttrReverse) != 0;
}

std::vector<uint16_t> repeat(uint16_t key, int times) {
    return std::vector<uint16_t>(static_cast<std::size_t>(times), key);
}

TEST_F(ListTest, ListOfAnEmptyBookRefusesEverything) {
    open_with(kEnd);
    feed({kDown, kRollUp, kS, kD, kEsc, kEsc});
    show_list();
    ASSERT_EQ(seen_.size(), 6U);
    EXPECT_EQ(position(seen_[0]), "[ DATE:   1/  0  ]");
    EXPECT_EQ(position(seen_[5]), "[ DATE:   1/  0  ]");
    EXPECT_EQ(long_beeps(), 3);  // the list's start, the paging and the refused delete
    EXPECT_EQ(end_offset(), 0);
    EXPECT_FALSE(book().modified);
    EXPECT_EQ(book().current, 0);
}

TEST_F(ListTest, PagingStopsWithRecordNMinus16OnTop) {
    open_with(numbered_records(40) + kEnd);
    feed({kRollUp, kRollUp, kRollUp, kRollDown, kEsc});
    show_list();
    ASSERT_EQ(seen_.size(), 5U);
    EXPECT_EQ(row_read(seen_[0], 7), "R001");
    EXPECT_EQ(row_read(seen_[0], 23), "R017");
    EXPECT_EQ(row_read(seen_[1], 7), "R018");
    EXPECT_EQ(position(seen_[1]), "[ DATE:  18/ 40  ]");
    EXPECT_EQ(row_read(seen_[2], 7), "R024");
    EXPECT_EQ(row_read(seen_[2], 23), "R040");
    EXPECT_TRUE(highlighted(seen_[2], 7));
    EXPECT_EQ(long_beeps(), 2);  // the list's start and the paging past the last page
    EXPECT_EQ(row_read(seen_[4], 7), "R007");
    EXPECT_EQ(book().current, 6 * kRecordSize);
    EXPECT_EQ(std::string(book().record.fields[kRead], 4), "R007");
}

// ROLL UP and ROLL DOWN reach either end of any book, and the position's numbers are as wide
// as the count: three columns up to 999 records, as they always were, four for 1000.
TEST_F(ListTest, PagesReachTheEndOfALargeBookAndThePositionWidensWithTheCount) {
    open_with(numbered_records(1000) + kEnd);
    std::vector<uint16_t> keys = {kRollDown};
    const std::vector<uint16_t> pages = repeat(kRollUp, 59);
    keys.insert(keys.end(), pages.begin(), pages.end());
    keys.insert(keys.end(), {kDown, kD, kY, kEsc});
    feed(keys);
    show_list();
    ASSERT_EQ(seen_.size(), 64U);
    EXPECT_EQ(line_text(seen_[0], 27, 4, 20), "[ DATE:    1/1000  ]");
    EXPECT_EQ(row_read(seen_[1], 23), "R017");
    EXPECT_EQ(line_text(seen_[2], 27, 4, 20), "[ DATE:   18/1000  ]");
    EXPECT_EQ(row_read(seen_[2], 7), "R018");
    // The last page is a full one: the 58th page down stops at record 984 on top.
    EXPECT_EQ(row_read(seen_[59], 7), "R984");
    EXPECT_EQ(line_text(seen_[59], 6, 23, 5), "R1000");
    EXPECT_EQ(seen_[60].chars, seen_[59].chars);
    EXPECT_TRUE(highlighted(seen_[60], 7));
    EXPECT_EQ(long_beeps(), 3);  // the start, and paging before the first and past the last
    // Deleting record 985 brings the count to 999: the position is as narrow as before 1000.
    EXPECT_EQ(line_text(seen_[63], 27, 4, 20), "[ DATE: 985/999  ]  ");
    EXPECT_EQ(row_read(seen_[63], 7), "R983");
    EXPECT_EQ(row_read(seen_[63], 8), "R984");
    EXPECT_EQ(row_read(seen_[63], 9), "R986");
    EXPECT_TRUE(highlighted(seen_[63], 9));
    EXPECT_EQ(std::string(book().record.fields[kRead], 4), "R986");
}

TEST_F(ListTest, ArrowsScrollTheRowsAndKeepTheBarOnTheEdgeRow) {
    open_with(numbered_records(20) + kEnd);
    std::vector<uint16_t> keys = repeat(kDown, 17);
    const std::vector<uint16_t> ups = repeat(kUp, 17);
    keys.insert(keys.end(), ups.begin(), ups.end());
    keys.push_back(kEsc);
    feed(keys);
    show_list();
    ASSERT_EQ(seen_.size(), 35U);
    const pc98::TextVram& down = seen_[17];
    EXPECT_EQ(row_read(down, 7), "R002");
    EXPECT_EQ(row_read(down, 23), "R018");
    EXPECT_TRUE(highlighted(down, 23));
    EXPECT_FALSE(highlighted(down, 22));
    EXPECT_EQ(position(down), "[ DATE:  18/ 20  ]");
    const pc98::TextVram& up = seen_[34];
    EXPECT_EQ(row_read(up, 7), "R001");
    EXPECT_EQ(row_read(up, 23), "R017");
    EXPECT_TRUE(highlighted(up, 7));
    EXPECT_FALSE(highlighted(up, 8));
}

TEST_F(ListTest, DeletingTheLastRecordHighlightsTheNewLast) {
    open_with(numbered_records(3) + kEnd);
    feed({kDown, kDown, kD, kY, kEsc});
    show_list();
    ASSERT_EQ(seen_.size(), 5U);
    EXPECT_EQ(position(seen_[4]), "[ DATE:   2/  2  ]");
    EXPECT_TRUE(highlighted(seen_[4], 8));
    EXPECT_EQ(row_read(seen_[4], 8), "R002");
    EXPECT_EQ(row_read(seen_[4], 9), "    ");
    EXPECT_EQ(book().current, kRecordSize);
    EXPECT_TRUE(book().modified);
    EXPECT_EQ(image_bytes(0, 2 * kRecordSize + 17), numbered_records(2) + kEnd);
}

// After a deletion on the first page the bar must still sit on the current record once the
// user pages on and steps back: D would otherwise delete a record that is not shown.
TEST_F(ListTest, AfterADeletionTheBarStaysOnTheCurrentRecord) {
    open_with(numbered_records(50) + kEnd);
    std::vector<uint16_t> keys = repeat(kDown, 4);
    keys.insert(keys.end(), {kD, kY, kRollUp, kUp, kEsc});
    feed(keys);
    show_list();
    ASSERT_EQ(seen_.size(), 9U);
    const pc98::TextVram& last = seen_[8];
    EXPECT_EQ(position(last), "[ DATE:  17/ 49  ]");
    EXPECT_TRUE(highlighted(last, 7));
    EXPECT_EQ(row_read(last, 7), "R018");
    EXPECT_EQ(std::string(book().record.fields[kRead], 4), "R018");
}

TEST_F(ListTest, SortFromTheButtonBarAndByNote) {
    open_with(record({"C", "", "", "", "", "", "1"}) + record({"A", "", "", "", "", "", "3"}) +
              record({"B", "", "", "", "", "", "2"}) + kEnd);
    feed({kTab, kReturn, kN, kTab, kEsc});
    show_list();
    ASSERT_EQ(seen_.size(), 5U);
    EXPECT_FALSE(highlighted(seen_[1], 7));
    const auto column = [](const pc98::TextVram& t) {
        return line_text(t, 6, 7, 1) + line_text(t, 6, 8, 1) + line_text(t, 6, 9, 1);
    };
    EXPECT_EQ(column(seen_[2]), "ABC");
    EXPECT_TRUE(highlighted(seen_[2], 7));
    EXPECT_EQ(column(seen_[3]), "CBA");
    EXPECT_TRUE(book().modified);
}

}  // namespace
}  // namespace book_test
