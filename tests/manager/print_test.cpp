// Printing a sheet: the printer byte stream (set-up, JIS codes, 00h before single bytes,
// dropped bytes, line ends, reset and form feed), to a file and through a command, the
// printer check and its switch, and the refusals.
#include "print.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "keys.h"
#include "manager_screen.h"
#include "sheet.h"
#include "support/files.h"
#include "support/scratch.h"
#include "txt.h"

namespace manager_test {
namespace {

constexpr char kSetUp[] = "\033c1\033H\033K\033T18\034F\033L006";
constexpr char kReset[] = "\033c1\014";

// The printout read back as the text it was made from: JIS pairs to Shift-JIS, 00h dropped
// before single bytes, the set-up and the reset taken off.
std::string printout_as_text(const std::string& stream) {
    EXPECT_EQ(stream.rfind(kSetUp, 0), 0u) << "the stream starts with the set-up";
    const std::string reset = kReset;
    EXPECT_TRUE(stream.size() >= reset.size() &&
                stream.compare(stream.size() - reset.size(), reset.size(), reset) == 0)
        << "the stream ends with the reset and a form feed";
    std::string text;
    const size_t end = stream.size() - std::min(stream.size(), reset.size());
    for (size_t i = std::string(kSetUp).size(); i < end;) {
        const auto byte = static_cast<uint8_t>(stream[i]);
        if (byte == 0x00) {
            text += stream[i + 1];
            i += 2;
        } else if (byte == '\r' || byte == '\n') {
            text += stream[i++];
        } else {
            uint8_t lead = 0, trail = 0;
            pc98::jis_to_sjis(byte, static_cast<uint8_t>(stream[i + 1]), lead, trail);
            text += static_cast<char>(lead);
            text += static_cast<char>(trail);
            i += 2;
        }
    }
    return text;
}

class PrintTest : public ManagerScreenTest {
  protected:
    void SetUp() override {
        ManagerScreenTest::SetUp();
        write_file("ZKM_SCHE.DAT", schedule_line("1994/03/15", pc98::utf8_to_sjis("A会議")) +
                                       schedule_line("1994/03/16", "tab\tand\x7f\x80"));
        load_schedule_files();
    }

    // What print_sheet put on the screen while it waited for a key, if it did.
    std::string box_text(int line, int count) const {
        return seen_.empty() ? "" : cells_text(seen_.front().text, 14, line, count);
    }

    static constexpr Date kMarch{1994, 3, 5, 6};
    TempDir out_;
};

TEST_F(PrintTest, StreamIsTheSheetFileInPrinterCode) {
    config().numo_id = true;
    const std::string printer = out_ / "lp0";
    EnvOverride target("ZK_PRINTER", printer.c_str());
    feed({});
    ASSERT_EQ(print_sheet(kSheetMonthly, kMarch), 1);
    const std::string stream = read_file(printer);

    // Row 15 of the table holds the 15th: the ruled line 8646h as 2B 27, single bytes behind
    // 00h, the kanji as their JIS codes.
    constexpr char kEntry[] =
        "\x2B\x27\000 \0001\0005\000 \000T\000U\000E\000 \x2B\x27\000 \000 \000A\x32\x71\x35\x44";
    EXPECT_NE(stream.find(std::string(kEntry, sizeof kEntry - 1)), std::string::npos);
    // After the title an empty line, then the top border: 8652h, 8644h (2B 25) eight times, 8676h.
    EXPECT_NE(stream.find("\r\n\r\n\x2B\x33\x2B\x25\x2B\x25\x2B\x25\x2B\x25\x2B\x25\x2B\x25"
                          "\x2B\x25\x2B\x25\x2B\x57"),
              std::string::npos);
    // 7Fh is printable, 80h is no character and is left out.
    constexpr char kOddBytes[] = "\000t\000a\000b\000a\000n\000d\000\x7f\000 ";
    EXPECT_NE(stream.find(std::string(kOddBytes, sizeof kOddBytes - 1)), std::string::npos);

    feed({kSpace});
    ASSERT_EQ(write_sheet_file(kSheetMonthly, kMarch), 1);
    std::string file = read_file(home_ + "/MONTHLY.PRN");
    const size_t title_end = file.find("\r\n") + 2;
    file.insert(title_end, "\r\n");  // the printout's empty line after the title
    // No other 80h byte is in this sheet: the 16th's is the only one the printer loses.
    file.erase(std::remove(file.begin(), file.end(), '\x80'), file.end());
    EXPECT_EQ(printout_as_text(stream), file);
}

TEST_F(PrintTest, CommandGetsTheSameBytes) {
    const std::string direct = out_ / "direct", piped = out_ / "piped";
    feed({});
    {
        EnvOverride target("ZK_PRINTER", direct.c_str());
        ASSERT_EQ(print_sheet(kSheetWeekly, Date{1994, 3, 14, 1}), 1);
    }
    const std::string command = "|cat > '" + piped + "'";
    EnvOverride target("ZK_PRINTER", command.c_str());
    ASSERT_EQ(print_sheet(kSheetWeekly, Date{1994, 3, 14, 1}), 1);
    EXPECT_FALSE(read_file(direct).empty());
    EXPECT_EQ(read_file(piped), read_file(direct));
}

// ESC typed while a print command hangs gives up on it at once, and the box says the
// printer did not take the sheet.
TEST_F(PrintTest, EscapeGivesUpOnACommandThatDoesNotEnd) {
    EnvOverride target("ZK_PRINTER", "|sleep 100");
    EnvOverride timeout("ZK_PRINT_TIMEOUT", "20");
    pc98::machine_push_key(kScanEsc, 0x1B);
    feed({kSpace});
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(print_sheet(kSheetMonthly, kMarch), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(box_text(14, 41), " Busy & NotReady !! Please Hit anykey....");
}

// "exec" is no program on PATH, so the check finds the printer not ready, while the shell
// still runs the command.
struct CheckCase {
    const char* name;
    bool check_off;
    const char* command;
    bool printed;
};

class PrinterCheckTest : public PrintTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(PrinterCheckTest, RefusesUnlessTheCheckIsOffAndTheBytesArrive) {
    const CheckCase& c = GetParam();
    config().pr_mode_ck_off = c.check_off;
    const std::string sink = out_ / "sink";
    const std::string command = std::string("|") + c.command + " > '" + sink + "'";
    EnvOverride target("ZK_PRINTER", command.c_str());
    feed({kSpace});
    EXPECT_EQ(print_sheet(kSheetMonthly, kMarch), c.printed ? 1 : 0);
    if (c.printed) {
        EXPECT_TRUE(seen_.empty()) << "printing waits for no key";
        EXPECT_EQ(read_file(sink).rfind(kSetUp, 0), 0u);
        return;
    }
    EXPECT_EQ(box_text(12, 13), " Printer Mode");
    EXPECT_EQ(box_text(14, 41), " Busy & NotReady !! Please Hit anykey....");
    EXPECT_EQ(colour_at(seen_.front().text, 14, 14), kRed);
    EXPECT_FALSE(std::filesystem::exists(sink) && !read_file(sink).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PrinterCheckTest,
    ::testing::Values(CheckCase{"NotReady", false, "exec cat", false},
                      CheckCase{"CheckOff", true, "exec cat", true},
                      // With the check off a failing command is the only sign of trouble.
                      CheckCase{"CheckOffCommandFails", true, "exec false", false}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// Without ZK_PRINTER there is no printer to be busy: the box says how to set one, with the
// status check on or off.
TEST_F(PrintTest, NoPrinterConfiguredSaysHowToSetOne) {
    EnvOverride target("ZK_PRINTER", nullptr);
    for (bool check_off : {false, true}) {
        config().pr_mode_ck_off = check_off;
        feed({kSpace});
        EXPECT_EQ(print_sheet(kSheetMonthly, kMarch), 0);
        EXPECT_EQ(box_text(12, 13), " Printer Mode");
        EXPECT_EQ(box_text(14, 46), " No Printer!! Set ZK_PRINTER=|lp or a device..") << check_off;
        EXPECT_EQ(colour_at(seen_.front().text, 14, 14), kRed);
    }
}

TEST_F(PrintTest, NoPersonalDataIsRefused) {
    release_images();
    store_reset();
    write_file("ZKM_SCHE.DAT", "");
    write_file("ZKM_EVET.DAT", schedule_line("03/15", "yearly events do not count"));
    load_schedule_files();
    const std::string printer = out_ / "lp0";
    EnvOverride target("ZK_PRINTER", printer.c_str());
    feed({kSpace});
    EXPECT_EQ(print_sheet(kSheetMonthly, kMarch), 0);
    EXPECT_EQ(box_text(12, 13), " Printer Mode");
    EXPECT_EQ(box_text(14, 45), " Data Cannot be Found!!   Please Hit anykey..");
    EXPECT_FALSE(std::filesystem::exists(printer));
}

}  // namespace
}  // namespace manager_test
