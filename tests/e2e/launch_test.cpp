// A launch through the real loader: from Today mode on a day other than today, A on an entry
// with "[Tanaka]" starts the address book searching for Tanaka, and leaving it brings the
// manager back to Today mode on that day.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "programs.h"
#include "term_session.h"

namespace {

// Records of a separator and the fields Read, Name, Post, Tel1, Tel2, Addr, Note: Tanaka is
// the second, so that only the search makes it the record shown.
std::string address_book() {
    std::string book;
    for (const char* name : {"Sato Hanako", "Tanaka Ichiro"}) {
        book += address_field(";" + std::string(47, '-'));
        for (const char* field : {"", name, "100-0001", "03-1234-5678", "", "Tokyo", ""})
            book += address_field(field);
    }
    return book + "ADDRES_DAT_END:\r\n";
}

bool row_has(const TermSession& t, int line, const char* text) {
    return t.row(line).find(text) != std::string::npos;
}

TEST(Launch, AddressBookFromTodayComesBackToTheDayShown) {
    const std::string home = temp_home();
    std::ofstream(home + "/ZKM_SCHE.DAT", std::ios::binary)
        << schedule_line("2026/12/23 visit [Tanaka]");
    std::ofstream(home + "/ZKMADD.DAT", std::ios::binary) << address_book();
    TermSession t = start_manager(home);
    ASSERT_TRUE(t.wait_until([&] { return t.screen_contains("ver1.84"); })) << t.row(1);
    t.settle();
    t.send("t");
    ASSERT_TRUE(t.wait_until([&] { return row_has(t, 1, "12/ 21 MON"); })) << t.row(1);
    t.settle();
    t.send("\x1b[C");
    t.settle();
    t.send("\x1b[C");
    ASSERT_TRUE(t.wait_until([&] { return row_has(t, 1, "12/ 23 WED"); })) << t.row(1);
    ASSERT_TRUE(t.wait_until([&] { return row_has(t, 4, "visit [Tanaka]"); })) << t.row(4);
    t.settle();
    t.send("a");
    ASSERT_TRUE(t.wait_until([&] { return row_has(t, 14, "DA:  2/  2"); }, 8000)) << t.row(14);
    EXPECT_TRUE(row_has(t, 6, "Tanaka Ichiro")) << t.row(6);
    t.settle();
    t.send("q");
    ASSERT_TRUE(t.wait_until([&] { return row_has(t, 1, "12/ 23 WED"); }, 8000)) << t.row(1);
    ASSERT_TRUE(t.wait_until([&] { return row_has(t, 4, "visit [Tanaka]"); })) << t.row(4);
    t.settle();
    t.send("q");
    ASSERT_TRUE(t.wait_until([&] { return t.screen_contains("ver1.84"); })) << t.row(1);
    t.settle();
    t.send("q");
    EXPECT_EQ(t.wait_exit(), 0);
}

}  // namespace

namespace {

// A fresh home has no address file: the address book opens empty from the main menu, and
// leaving it without a record makes no file.
TEST(Launch, TheAddressBookOfAFreshHomeOpensEmpty) {
    const std::string home = temp_home();
    TermSession t = start_manager(home);
    ASSERT_TRUE(t.wait_until([&] { return t.screen_contains("ver1.84"); })) << t.row(1);
    t.settle();
    t.send("a");
    ASSERT_TRUE(t.wait_until([&] { return t.screen_contains("DA:  1/  0"); }, 8000)) << t.row(14);
    t.settle();
    t.send("q");
    ASSERT_TRUE(t.wait_until([&] { return t.screen_contains("ver1.84"); }, 8000)) << t.row(1);
    t.settle();
    t.send("q");
    EXPECT_EQ(t.wait_exit(), 0);
    EXPECT_FALSE(std::ifstream(home + "/ZKMADD.DAT").good());
}

}  // namespace
