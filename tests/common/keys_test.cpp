// Keyboard reads on the headless machine: polling never blocks, waiting serves the idle hook,
// and the shift rules of the views and the calendar.
#include "keys.h"

#include <gtest/gtest.h>

#include <memory>

#include "current_frontend.h"
#include "headless.h"
#include "machine.h"

namespace {

class KeysTest : public ::testing::Test {
  protected:
    void SetUp() override {
        pc98::machine_reset();
        pc98::frontend_install(std::make_unique<pc98::HeadlessFrontEnd>());
        pc98::headless_set_idle(nullptr);
    }
    void TearDown() override { pc98::headless_set_idle(nullptr); }
};

TEST_F(KeysTest, PollWithNothingQueuedPresentsOnceAndReturnsZero) {
    EXPECT_EQ(key_poll(), 0);
    EXPECT_EQ(pc98::headless()->presents(), 1);

    pc98::machine_push_key(kScanEsc, 0x1B);
    EXPECT_EQ(key_poll(), 0x001B);
    EXPECT_EQ(key_poll(), 0);
}

TEST_F(KeysTest, PollTakesAKeyThatArrivesDuringTheWait) {
    pc98::headless_set_idle([](pc98::Machine&) { pc98::machine_push_key(kScanReturn, 0x0D); });
    EXPECT_EQ(key_poll(), 0x1C0D);
}

// What a long job asks between its rounds: it must not wait (the idle hook would feed keys)
// and ESC takes the keys typed before it along.
TEST_F(KeysTest, EscapeTypedLooksWithoutWaitingAndTakesTheKeysUpToIt) {
    pc98::headless_set_idle([](pc98::Machine&) { ADD_FAILURE() << "waited for a key"; });
    EXPECT_FALSE(key_escape_typed());
    pc98::machine_push_key(kScanA, 'a');
    EXPECT_FALSE(key_escape_typed());
    pc98::machine_push_key(kScanEsc, 0x1B);
    pc98::machine_push_key(kScanB, 'b');
    EXPECT_TRUE(key_escape_typed());
    ASSERT_EQ(pc98::machine().keys.size(), 1u);
    EXPECT_EQ(pc98::machine().keys.front().scan, kScanB);
    EXPECT_FALSE(key_escape_typed());
}

TEST_F(KeysTest, LetterKeysDispatchOnTheScanCodeInEveryShift) {
    for (uint8_t ch : {uint8_t{'Y'}, uint8_t{'y'}, uint8_t{0xDD}}) {  // DDh: kana on the Y key
        pc98::machine_push_key(kScanY, ch);
        uint16_t key = key_poll();
        EXPECT_EQ(key >> 8, kScanY) << int{ch};
        EXPECT_EQ(key & 0xFF, ch);
        EXPECT_EQ(key_scan_last(), kScanY);
    }
}

TEST_F(KeysTest, BufferClearAndFlushDiscardTheTypeahead) {
    pc98::machine_push_key(kScanA, 'a');
    pc98::machine_push_key(kScanB, 'b');
    key_buffer_clear();
    EXPECT_EQ(key_poll(), 0);

    pc98::machine_push_key(kScanA, 'a');
    key_flush();
    EXPECT_EQ(key_poll(), 0);
    pc98::machine_push_key(kScanC, 'c');
    EXPECT_EQ(key_poll(), kScanC << 8 | 'c');
}

TEST_F(KeysTest, WaitLoopsUntilAKeyComes) {
    int idle = 0;
    pc98::headless_set_idle([&idle](pc98::Machine&) {
        if (++idle == 3) pc98::machine_push_key(kScanRollUp, 0);
    });
    EXPECT_EQ(key_wait(), kScanRollUp << 8);
    EXPECT_EQ(idle, 3);
}

TEST_F(KeysTest, ConsoleReadGivesBytesWithTheirScanCode) {
    EXPECT_EQ(con_getc(), -1);

    // A kanji typed through the input method: lead byte, then trail byte.
    pc98::machine_push_key(0x7F, 0x8A);
    pc98::machine_push_key(0x7F, 0xBF);
    pc98::machine_push_key(kScanLeft, 0x08);
    EXPECT_EQ(con_getc(), 0x8A);
    EXPECT_EQ(con_getc(), 0xBF);
    EXPECT_EQ(con_getc(), 0x08);
    EXPECT_EQ(key_scan_last(), kScanLeft);
    EXPECT_EQ(con_getc(), -1);
}

// A paste is for text fields alone: the key reads pass over it, so that pasted letters never
// act as keys; the console read of the line editor takes it, marked.
TEST_F(KeysTest, PastedTextReachesOnlyTheConsoleRead) {
    auto queue_paste_then = [](uint8_t scan, uint8_t ch) {
        key_buffer_clear();
        pc98::machine_push_key(kScanQ, 'q', true);
        pc98::machine_push_key(kScanY, 'y', true);
        pc98::machine_push_key(scan, ch);
    };
    queue_paste_then(kScanReturn, 0x0D);
    EXPECT_EQ(key_wait(), 0x1C0D);
    queue_paste_then(kScanReturn, 0x0D);
    EXPECT_EQ(key_poll(), 0x1C0D);

    key_buffer_clear();
    pc98::machine_push_key(kScanQ, 'q', true);
    EXPECT_FALSE(key_ready());
    EXPECT_EQ(key_poll(), 0);
    EXPECT_TRUE(pc98::machine().keys.empty());

    queue_paste_then(kScanReturn, 0x0D);
    EXPECT_TRUE(key_ready());
    EXPECT_EQ(pc98::machine().keys.size(), 1u);

    queue_paste_then(kScanLeft, 0x08);
    EXPECT_EQ(con_getc(), 'q');
    EXPECT_TRUE(key_pasted_last());
    EXPECT_EQ(con_getc(), 'y');
    EXPECT_EQ(con_getc(), 0x08);
    EXPECT_EQ(key_scan_last(), kScanLeft);
    EXPECT_FALSE(key_pasted_last());
}

TEST(ShiftRules, ViewsAndCalendar) {
    struct Case {
        uint8_t state;
        bool views;
        bool calendar;
    };
    const Case cases[] = {
        {0, false, false},   {1, true, true},     {2, false, false}, {3, true, true},
        {4, false, false},   {5, true, true},     {6, false, false}, {7, true, true},
        {8, false, true},    {9, false, true},    {16, false, true}, {17, false, true},
        {0x1F, false, true}, {0x20, false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shift_held_for_views(c.state), c.views) << int{c.state};
        EXPECT_EQ(modifier_held_for_calendar(c.state), c.calendar) << int{c.state};
    }
}

}  // namespace
