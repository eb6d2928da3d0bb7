/*
 * Occupies the save slots, changes a setting and a text cell, then checks that program_state_reset
 * undoes all of it and runs the registered reset function once.
 */
#include "program_state.h"

#include <gtest/gtest.h>

#include "config.h"
#include "gr.h"
#include "machine.h"
#include "txt.h"

namespace {

int g_module_resets = 0;
// Registered during static initialisation, before any test runs, so the counter goes up with each
// reset; the test therefore compares it with a value read just before.
const bool kRegistered = register_state_reset([] { ++g_module_resets; });

// A dialog box left open by a test that failed half-way must not refuse the next one.
TEST(ProgramStateReset, FreesBusySaveSlotsAndResetsEveryModule) {
    ASSERT_TRUE(kRegistered);
    program_state_reset();
    ASSERT_EQ(txt_save(10, 5, 20, 8), 1);
    ASSERT_EQ(gr_save(0, 0, 63, 15), 1);
    // The refusal, 0, proves the slot is busy before the reset.
    ASSERT_EQ(txt_save(10, 5, 20, 8), 0);
    config().beeps_on = !config().beeps_on;
    const uint16_t blank = pc98::machine().text.chars[0];
    pc98::machine().text.chars[0] = static_cast<uint16_t>(blank + 1);
    const int resets = g_module_resets;

    program_state_reset();

    EXPECT_EQ(g_module_resets, resets + 1);
    EXPECT_EQ(txt_save(10, 5, 20, 8), 1);
    EXPECT_EQ(gr_save(0, 0, 63, 15), 1);
    const Config defaults;
    EXPECT_EQ(config().beeps_on, defaults.beeps_on);
    EXPECT_EQ(pc98::machine().text.chars[0], blank);
    program_state_reset();
}

}  // namespace
