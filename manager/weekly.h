// Weekly mode: one week, Monday to Sunday, in seven cells with each day's personal schedules
// and personal events, a day cursor, week stepping (fast while SHIFT is held) and the week's
// yearly events in an overlay.
#pragma once

// Runs the view until a key leaves it; returns the next-mode code (mode_state.h). Before it
// returns kModeToday, kModeMonthly or kModePlan the day under the cursor is the shown date.
int run_weekly_mode();
