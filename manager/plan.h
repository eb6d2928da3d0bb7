// Plan mode: the plans of one month under its plan key, with the days of the month as a
// strip, a cursor over the list, and month stepping.
#pragma once

// Runs the view until a key leaves it; returns the next-mode code (mode_state.h). Before it
// opens another dated view it clears the moved-date and month-stepped flags, so that view
// starts on the system date.
int run_plan_mode();

// The month's strip, plan key and first twelve plans; fills the plan array of listed.h and
// sets the plan key in the plan image's first key buffer.
void draw_plan_month(int year, int month);
