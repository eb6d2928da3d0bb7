// The Yes/No questions of the mode loop in the standard dialog box, and the clock display
// that the waiting screens keep up to date.
#pragma once

#include <cstdint>

enum : int { kConfirmQuit = 0, kConfirmWrite = 1, kConfirmOldData = 2 };
enum : int { kAnswerYes = 0, kAnswerNo = 1 };

// Shows the question of kind in the standard dialog box, which the caller holds open, and
// waits for Y or RETURN (kAnswerYes) or ESC, N or SPACE (kAnswerNo).
int ask_confirmation(int kind);

// "TIME" and the current time on line 4.
void show_clock();

// The next key, the clock refreshed while none comes; clicked when beeps are on, with the
// typeahead discarded.
uint16_t wait_key_with_clock();
