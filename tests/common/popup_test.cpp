/*
 * Opens the dialog boxes and notices on the emulated PC-98 screen and checks what they draw, which
 * keys they take and that closing them brings back what they covered. The boxes live in inner
 * scopes: a test copies the text and graphics memory, lets a box open and close with its scope,
 * then compares the live machine with the copies. Calls that wait for a key get it from the queue,
 * filled beforehand or by an idle callback that also looks at the screen during the wait.
 */
#include "popup.h"

#include <gtest/gtest.h>

#include <optional>

#include "config.h"
#include "console.h"
#include "current_frontend.h"
#include "file_notice.h"
#include "gr.h"
#include "headless.h"
#include "machine.h"
#include "program_state.h"
#include "support/screen_cells.h"
#include "txt.h"

namespace {

uint8_t pixel(int x, int y) {
    return pc98::machine().pages[0].pixels[static_cast<size_t>(y * pc98::kWidth + x)];
}

uint16_t cell(int column, int line) {
    return char_word(pc98::machine().text, column, line);
}

class PopupTest : public testing::Test {
  protected:
    void SetUp() override {
        program_state_reset();
        console_set_program(ConsoleProgram::Manager);
    }
    // The idle callbacks capture locals of their test by reference, so none may stay installed
    // once the test has returned. The message box test ends with a gr_save of its own that has no
    // gr_restore to match it but this one.
    void TearDown() override {
        pc98::headless_set_idle(nullptr);
        txt_restore();
        gr_restore();
        console_set_program(ConsoleProgram::Manager);
    }
};

// One box to open and the points to look at. For a standard box two_buttons and the button pixel
// are not read, so those rows hold 0 there.
struct BoxCase {
    const char* name;
    ConsoleProgram program;
    bool flat;
    bool wide;
    int two_buttons;
    // A pixel of the shadow, a pixel of a button frame (wide box), a cell inside the box.
    int shadow_x, shadow_y, button_x, button_y, column, line;
};

class PopupBoxes : public PopupTest, public testing::WithParamInterface<BoxCase> {};

TEST_P(PopupBoxes, CloseGivesBackTheScreenExactly) {
    const BoxCase& c = GetParam();
    console_set_program(c.program);
    config().flat_frames = c.flat;
    fill_screen_with_pattern();
    const pc98::TextVram text = pc98::machine().text;
    const pc98::GraphicsPage page = pc98::machine().pages[0];
    // Switched on beforehand, so that the last check shows the box hid the cursor and did not
    // bring it back on closing.
    cursor_show(1);

    {
        // Exactly one of the two optionals holds a box. It is built in place, never moved or
        // copied, so its destructor runs once, at the end of this scope and before the comparisons
        // with the saved screen.
        const std::optional<WideBox> wide =
            c.wide ? std::optional<WideBox>(std::in_place, c.two_buttons) : std::nullopt;
        const std::optional<StandardBox> standard =
            c.wide ? std::nullopt : std::optional<StandardBox>(std::in_place);
        EXPECT_EQ(cell(c.column, c.line), pc98::kBlankCell);
        // Flat frames have no shadow: the pixel must still be the one of the pattern below.
        // Otherwise it has the shadow colour, 8.
        EXPECT_EQ(
            pixel(c.shadow_x, c.shadow_y),
            c.flat ? page.pixels[static_cast<size_t>(c.shadow_y * pc98::kWidth + c.shadow_x)] : 8);
        if (c.wide) {
            EXPECT_EQ(pixel(c.button_x, c.button_y), 2) << "button frame";
        }
    }
    EXPECT_EQ(pc98::machine().text.chars, text.chars);
    EXPECT_EQ(pc98::machine().text.attrs, text.attrs);
    EXPECT_TRUE(pc98::machine().pages[0].pixels == page.pixels);
    EXPECT_FALSE(pc98::machine().cursor.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PopupBoxes,
    testing::Values(
        BoxCase{"standard", ConsoleProgram::Manager, false, false, 0, 466, 200, 0, 0, 22, 11},
        BoxCase{"standard_flat", ConsoleProgram::Manager, true, false, 0, 466, 200, 0, 0, 59, 15},
        BoxCase{"standard_address", ConsoleProgram::Address, false, false, 0, 468, 229, 0, 0, 40,
                13},
        BoxCase{"wide_four", ConsoleProgram::Manager, false, true, 0, 587, 250, 471, 180, 7, 10},
        BoxCase{"wide_two", ConsoleProgram::Manager, false, true, 1, 80, 250, 239, 180, 74, 16},
        BoxCase{"wide_flat", ConsoleProgram::Manager, true, true, 0, 583, 200, 367, 180, 40, 13}),
    [](const testing::TestParamInfo<BoxCase>& p) { return std::string(p.param.name); });

TEST_F(PopupTest, WideBoxButtonLayout) {
    struct Edge {
        // A pixel column and the colour expected there with four and with two buttons. At x = 367
        // a left edge gives 2 with four buttons, but 0 where the long button runs through.
        int x, four_buttons, two_buttons;
    };
    // The right and left edges between the second, third and fourth buttons, which the long
    // second button of the two-button box spans.
    const Edge edges[] = {{351, 1, 0}, {367, 2, 0}, {463, 1, 0}, {471, 2, 0}, {567, 1, 1}};
    for (int two_buttons : {0, 1}) {
        // Closed at the end of each round; a second box opened while the first still stood would
        // end the program.
        const WideBox box(two_buttons);
        for (const Edge& e : edges)
            EXPECT_EQ(pixel(e.x, 180), two_buttons ? e.two_buttons : e.four_buttons)
                << e.x << " with two_buttons " << two_buttons;
    }
}

TEST_F(PopupTest, MessageBoxShowsBothTextsWhileItWaitsForOneKey) {
    fill_screen_with_pattern();
    const pc98::TextVram text = pc98::machine().text;
    const int beeps = pc98::headless()->long_beeps();
    int waits = 0;
    // Runs while message_box waits. The key pushed at the end is what lets the wait finish, and
    // since one key is enough, the callback must have run just once.
    pc98::headless_set_idle([&waits](pc98::Machine&) {
        ++waits;
        EXPECT_EQ(cell(14, 12), 'T');
        EXPECT_EQ(cell(14, 14), 'M');
        int colour = 0, effect = -1;
        txt_attr_get(15, 12, colour, effect);
        EXPECT_EQ(colour, kYellow);
        txt_attr_get(20, 14, colour, effect);
        EXPECT_EQ(colour, kRed);
        EXPECT_EQ(effect, kNoEffect);
        pc98::machine_push_key(0x1C, 0x0D);
    });
    message_box("Title", "Message  Please Hit anykey..");
    EXPECT_EQ(waits, 1);
    EXPECT_EQ(pc98::headless()->long_beeps(), beeps + 1);
    EXPECT_EQ(pc98::machine().text.chars, text.chars) << "the box is closed";
    EXPECT_EQ(gr_save(0, 0, 1, 1), 1) << "the graphics slot is free again";
}

// With keys already queued there is no need of an idle callback. The first key, scan 0x34, answers
// the message and the second, 0x15, must be left for whoever reads next.
TEST_F(PopupTest, MessageBoxTakesOneQueuedKeyAndBeepsOnlyWhenBeepsAreOn) {
    config().beeps_on = false;
    const int beeps = pc98::headless()->long_beeps();
    pc98::machine_push_key(0x34, ' ');
    pc98::machine_push_key(0x15, 'y');
    {
        const WideBox box(1);
        show_message("a", "b");
    }
    // An assertion that stops the test, because front() may not be called on an empty queue.
    ASSERT_EQ(pc98::machine().keys.size(), 1u);
    EXPECT_EQ(pc98::machine().keys.front().scan, 0x15);
    EXPECT_EQ(pc98::headless()->long_beeps(), beeps);
}

// A failed save told while the Write question is open: the notice, partly over the dialog
// and partly beside it, finds the slots held by the dialog and keeps what it covers itself.
// Each window gives back what it covered, the inner one first.
TEST_F(PopupTest, ANoticeInsideADialogGivesBackTheDialogAndTheDialogTheScreen) {
    fill_screen_with_pattern();
    const pc98::TextVram text = pc98::machine().text;
    const pc98::GraphicsPage page = pc98::machine().pages[0];
    int notice_cell = 0;
    pc98::headless_set_idle([&notice_cell](pc98::Machine&) {
        notice_cell = cell(14, 13);
        pc98::machine_push_key(kScanR, 'r');
    });
    {
        const StandardBox box;
        // Written before the copies are taken, so the notice has to give back the contents of the
        // dialog too and not just an empty box.
        txt_print(34, 11, kYellow, "Write  mode", kNoEffect);
        const pc98::TextVram dialog_text = pc98::machine().text;
        const pc98::GraphicsPage dialog_page = pc98::machine().pages[0];
        EXPECT_EQ(ask_after_failed_save("/home/u/ZKM.SCH", "disk full", 10), FailedSave::kRetry);
        EXPECT_EQ(notice_cell, 'R') << "the notice was up, beside the dialog";
        EXPECT_FALSE(save_slots_free()) << "the dialog still holds them";
        EXPECT_EQ(pc98::machine().text.chars, dialog_text.chars);
        EXPECT_EQ(pc98::machine().text.attrs, dialog_text.attrs);
        EXPECT_TRUE(pc98::machine().pages[0].pixels == dialog_page.pixels);
        EXPECT_EQ(pc98::machine().pages[0].drawings.size(), dialog_page.drawings.size());
    }
    EXPECT_TRUE(save_slots_free());
    EXPECT_EQ(pc98::machine().text.chars, text.chars);
    EXPECT_EQ(pc98::machine().text.attrs, text.attrs);
    EXPECT_TRUE(pc98::machine().pages[0].pixels == page.pixels);
}

using PopupDeathTest = PopupTest;

// Each statement runs in a child process, so neither the exit nor the slots taken there reach this
// one. In the first, the open box holds both slots and the refusal names the graphics buffer. In
// the second, txt_save alone takes the text slot, so the graphics buffer is free and the refusal
// names the text buffer.
TEST_F(PopupDeathTest, NestedBoxesEndTheProgram) {
    EXPECT_EXIT(
        {
            const StandardBox standard;
            const WideBox wide(0);
        },
        testing::ExitedWithCode(1), "ｸﾞﾗﾌｲｯｸﾊﾞｯﾌｱｰが確保出来ません");
    EXPECT_EXIT(
        {
            txt_save(1, 1, 1, 1);
            const StandardBox box;
        },
        testing::ExitedWithCode(1), "ﾃｷｽﾄﾊﾞｯﾌｱｰが確保出来ません");
}

}  // namespace
