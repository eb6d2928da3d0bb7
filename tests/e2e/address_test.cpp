// The address book in a real terminal emulator: a record typed in reaches ZKMADD.DAT byte for
// byte, and the saved file is read-only.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "programs.h"
#include "term_session.h"

namespace {

const std::string kSeparator = ";" + std::string(47, '-') + "\r\n";
const std::string kEnd = "ADDRES_DAT_END:\r\n";

// The home as set up, and one deeper than 200 bytes: paths are limited only by the system.
class Address : public testing::TestWithParam<std::string> {};

TEST_P(Address, ARecordTypedInIsWrittenByteExactAndReadOnly) {
    const std::string home = temp_home() + GetParam();
    std::filesystem::create_directories(home);
    const std::string data = home + "/ZKMADD.DAT";
    std::ofstream(data, std::ios::binary) << kEnd;
    TermSession t({bin_path("zkmadd")}, address_env(home));
    ASSERT_TRUE(t.wait_until([&] { return t.screen_contains("DA:  1/  0"); })) << t.row(14);
    t.settle();
    t.send("n");
    t.settle();
    // One field at a time: each RETURN also drops whatever was typed ahead of the next field.
    for (const char* text : {"kato taro", "Kato", "150-01", "03-1234-5678", "", "Tokyo", ""}) {
        t.send(std::string(text) + "\r");
        t.settle();
    }
    ASSERT_TRUE(t.wait_until([&] { return t.screen_contains("DA:  1/  1"); })) << t.row(14);
    EXPECT_NE(t.row(4).find("kato taro"), std::string::npos) << t.row(4);
    t.settle();
    t.send("q");
    ASSERT_TRUE(t.wait_until([&] { return t.screen_contains("データーを書き込みます"); }));
    t.settle();
    t.send("y");
    EXPECT_EQ(t.wait_exit(), 0);

    EXPECT_EQ(read_file(data), kSeparator + address_field("kato taro") + address_field("Kato") +
                                   address_field("150-01") + address_field("03-1234-5678") +
                                   address_field("") + address_field("Tokyo") + address_field("") +
                                   kEnd);
    struct stat st {};
    ASSERT_EQ(stat(data.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0222, 0u);
}

INSTANTIATE_TEST_SUITE_P(Homes, Address,
                         testing::Values("",
                                         "/" + std::string(100, 'h') + "/" + std::string(100, 'o')),
                         [](const auto& p) { return p.param.empty() ? "AsSetUp" : "Deep"; });

}  // namespace
