// The calendar month of the Monthly and Plan views: the month they open on, the step by one
// month, and the fast stepping while SHIFT is held, which redraws only a header.
#pragma once

#include "calendar.h"

// The header fast stepping keeps up to date: the Monthly view's top bar or the Plan view's
// line over its list.
enum : int { kFastHeaderMonthly = 0, kFastHeaderPlan = 1 };

// The date a month view opens on: the normalised shown date once the user moved it, else the
// system date (also read into today's date). Becomes the calendar date.
void open_calendar_date();

// Moves the calendar month by delta (+1 or -1) across the year's end, and records the step in
// the month-stepped and moved-date flags. The day is left to the caller.
void step_calendar_month(int delta);

// The calendar date's year four wide at the column, "-" five columns later and the month
// two wide seven columns later, in INFO_COLOR.
void print_year_month(int column, int line);

// While SHIFT is held: ROLL UP and ROLL DOWN step the calendar month and redraw only the
// header of the variant; other keys are ignored. Returns once SHIFT is released.
void step_month_fast(int variant);
