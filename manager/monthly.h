// Monthly mode: the calendar month as a table of day cells with two entry lines each, a day
// cursor, month stepping and the ways into the other views.
#pragma once

// Where a day of the month shown lies on the screen; the sheets of the month are laid out
// from the same table.
struct MonthDay {
    int day = 0;
    int weekday = 0;
    int column = 0;  // of the day number
    int line = 0;
    bool unused = true;  // the month has no such day
};

constexpr int kMonthDays = 31;

struct MonthTable {
    MonthDay days[kMonthDays];  // day d at index d - 1
};

// The table of the last draw_month.
const MonthTable& month_table();

// Runs the view until a key leaves it; returns the next-mode code (mode_state.h).
int run_monthly_mode();

// The calendar month with each day's personal schedules and personal events, then the long
// beep, which sounds whatever the beep setting: drawing a month is slow and the user waits
// for it.
void draw_month();
