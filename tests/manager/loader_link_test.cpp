/*
 * Checks the exchange with a parent loader through a byte array laid out like the loader's memory:
 * the signature, the status byte, the command tail and the saved state block. A test gets an area
 * from prepared_loader_area, changes bytes where the case needs it, hands its address to
 * loader_link_set_area and reads the results back from the same array or from mode_state(). The
 * link and the mode state are shared by the tests, so the fixture resets the mode state before a
 * test and detaches the area after it.
 */
#include "loader_link.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "mode_state.h"
#include "sjis.h"
#include "support/loader_area_fixture.h"

namespace {

using Area = LoaderArea;

class LoaderLinkTest : public testing::Test {
  protected:
    void SetUp() override { mode_state_reset(); }
    // The link works on the area through this raw pointer, and the area is a local of the test
    // body that is already gone here, so the pointer must not reach the next test.
    void TearDown() override { loader_link_set_area(nullptr); }
};

TEST_F(LoaderLinkTest, CheckLoaderReturnsTheStatusAndMarksTheManagerRunning) {
    for (uint8_t status : {0, 1, 2}) {
        Area a = prepared_loader_area(status);
        loader_link_set_area(a.data());
        EXPECT_EQ(check_loader(), status);
        // With status 0 the return value is the same as without a loader; the 1 written here tells
        // the two apart.
        EXPECT_EQ(a[host::kLoaderStatus], 1);
    }
}

TEST_F(LoaderLinkTest, AParentWithoutTheSignatureIsNotWrittenTo) {
    // Status 2 makes a skipped signature check visible, since check_loader would then return 2
    // instead of 0.
    Area a = prepared_loader_area(2);
    a[host::kLoaderSignature + 7] = 'R';  // "ZK_lodeR"
    // Comparing a copy of the whole area catches a stray write at any offset, not just in the
    // known fields.
    const Area before = a;
    loader_link_set_area(a.data());
    const uint8_t block[kStateBlockSize] = {'1'};
    EXPECT_EQ(check_loader(), 0);
    EXPECT_EQ(request_loader_command("ZKMADD /["), 0);
    EXPECT_EQ(store_state_block(block, kStateBlockSize), 0);
    restore_state();
    EXPECT_EQ(a, before);
    EXPECT_EQ(mode_state().start_mode, 0);

    loader_link_set_area(nullptr);
    EXPECT_EQ(check_loader(), 0);
    EXPECT_EQ(request_loader_command("ZK"), 0);
}

struct CommandCase {
    const char* name;
    std::string command;
    // Not the length of the tail: "/C ZKMADD /[" is 12 bytes, yet its case expects 0x7C.
    uint8_t count;
    std::string tail;  // up to and with the CR
};

class CommandTailTest : public LoaderLinkTest, public testing::WithParamInterface<CommandCase> {};

TEST_P(CommandTailTest, LeavesTheCommandTail) {
    Area a = prepared_loader_area();
    loader_link_set_area(a.data());
    EXPECT_EQ(request_loader_command(GetParam().command.c_str()), 1);
    EXPECT_EQ(a[host::kLoaderStatus], 2);
    EXPECT_EQ(a[host::kLoaderTailCount], GetParam().count);
    // Compared as a prefix, so whatever follows the CR is not checked.
    EXPECT_EQ(loader_tail_text(a).substr(0, GetParam().tail.size()), GetParam().tail);
    EXPECT_EQ(a[host::kLoaderStateBuffer], 0) << "the state buffer is left alone";
}

const std::string kLong = std::string(120, 'a') + "bcdefghij";  // 129 bytes
// A two-byte character on bytes 125 and 126 would be cut in half.
const std::string kSplit = std::string(124, 'a') + sj("漢") + "zz";

// CutTo125 passes 130 bytes and keeps 120 'a' plus "bcdef", which with "/C " makes 128 bytes
// before the CR. WholeCharacters keeps 124, because byte 125 would be half a character.
INSTANTIATE_TEST_SUITE_P(Commands, CommandTailTest,
                         testing::Values(CommandCase{"Short", "ZKMADD /[", 0x7C, "/C ZKMADD /[\r"},
                                         CommandCase{"CutTo125", kLong + "x", 0x7C,
                                                     "/C " + kLong.substr(0, 125) + "\r"},
                                         CommandCase{"WholeCharacters", kSplit, 0x7C,
                                                     "/C " + std::string(124, 'a') + "\r"},
                                         CommandCase{"Empty", "", 0, "\r"}),
                         [](const testing::TestParamInfo<CommandCase>& p) { return p.param.name; });

TEST_F(LoaderLinkTest, StateBlockGoesToTheLoadersBufferAndBack) {
    Area a = prepared_loader_area();
    loader_link_set_area(a.data());
    uint8_t block[60];
    // The values 1 to 60 contain no zero, so a copied byte differs from an untouched one: index 49
    // holds 50, and a 51 at index 50 would betray an overrun.
    for (int i = 0; i < 60; ++i) block[i] = static_cast<uint8_t>(i + 1);
    EXPECT_EQ(store_state_block(block, 60), 50);
    EXPECT_EQ(a[host::kLoaderStateBuffer + 49], 50);
    EXPECT_EQ(a[host::kLoaderStateBuffer + 50], 0) << "no byte past the capacity";

    uint8_t back[60] = {};
    EXPECT_EQ(fetch_state_block(back, 60), 50);
    EXPECT_EQ(std::memcmp(back, block, 50), 0);
    EXPECT_EQ(back[50], 0);
}

TEST_F(LoaderLinkTest, AStateBufferReachingPastTheAreaIsCutToIt) {
    Area a = prepared_loader_area();
    a[host::kLoaderStateOffset] = 0xF0;  // 1F0h: 16 bytes before the end
    // Both bytes together give a capacity of FFFFh, so the end of the area is the limit that
    // applies: 200h - 1F0h = 16 bytes.
    a[host::kLoaderStateCapacity] = 0xFF;
    a[host::kLoaderStateCapacity + 1] = 0xFF;
    loader_link_set_area(a.data());
    uint8_t block[kStateBlockSize];
    std::memset(block, 'x', sizeof block);
    EXPECT_EQ(store_state_block(block, kStateBlockSize), 16);
    EXPECT_EQ(a[host::kLoaderAreaSize - 1], 'x');
}

struct RestoreCase {
    const char* name;
    const char* block;
    bool restored;
};

class RestoreTest : public LoaderLinkTest, public testing::WithParamInterface<RestoreCase> {};

TEST_P(RestoreTest, TakesOnlyASavedRealDate) {
    Area a = prepared_loader_area(2);
    // Copied without the terminating zero, so the Empty case leaves the buffer as it was prepared.
    std::memcpy(a.data() + host::kLoaderStateBuffer, GetParam().block,
                std::strlen(GetParam().block));
    loader_link_set_area(a.data());
    restore_state();
    const ModeState& m = mode_state();
    EXPECT_EQ(m.restored_date, GetParam().restored);
    EXPECT_EQ(m.start_mode, GetParam().restored ? kModeToday : 0);
    if (GetParam().restored) {
        EXPECT_EQ(m.saved_date.year, 2026);
        EXPECT_EQ(m.saved_date.month, 12);
        EXPECT_EQ(m.saved_date.day, 21);
        EXPECT_EQ(m.saved_date.weekday, 1);
    }
}

// A block is a mark, year, month, day and weekday in digits: "1202612211" reads as 1, 2026, 12,
// 21, 1. NoSuchDay is 30 February with a weekday digit in range, so the date itself has to be
// rejected.
INSTANTIATE_TEST_SUITE_P(Blocks, RestoreTest,
                         testing::Values(RestoreCase{"Saved", "1202612211", true},
                                         RestoreCase{"NotMarked", "0202612211", false},
                                         RestoreCase{"Empty", "", false},
                                         RestoreCase{"NotDigits", "12026-2211", false},
                                         RestoreCase{"NoSuchDay", "1202602301", false},
                                         RestoreCase{"BadWeekday", "1202612219", false}),
                         [](const testing::TestParamInfo<RestoreCase>& p) { return p.param.name; });

}  // namespace
