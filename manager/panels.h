// The panels of the main menu: the date line, the month grid with its weekday header, the
// summary of the selected day and its yearly events.
#pragma once

// Takes the system date as today and as the calendar month, and prints it on line 4.
void draw_today_line();
// "SUN" to "SAT" over the columns of draw_month_grid.
void draw_week_header(int column, int line);
// The calendar month, one week a line, in the main-calendar day colours.
void draw_month_grid(int column, int line);
// The personal schedules and personal events of the selected day, then the event panel.
void draw_day_summary();
// The yearly events of the selected day under "Event Schedule".
void draw_event_panel();
