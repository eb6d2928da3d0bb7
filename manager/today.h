// Today mode: the one-day view with its two lists, and the pieces of it the other views use.
#pragma once

#include "calendar.h"

// Runs the view until a key leaves it; returns the next-mode code (mode_state.h).
int run_today_mode();

// Makes the date the selected day of every lookup. Unless keys_only, also prints the
// "Schedule" header with its month, day and weekday on line 15.
void select_day(const Date& date, int keys_only);

// The days of the calendar date's month in one line from column + 2, two columns a day:
// the number on days 1, 5, 10 ... 30 and on today, a dot on the others, coloured by rule.
void draw_day_strip(int column, int line, DayColour (*rule)(int day, int weekday));
