// Dates of the schedule manager: Gregorian arithmetic, the lookup keys of the data files, the
// national, substitute and personal holidays, and the colour every calendar gives a day.
#pragma once

#include <cstddef>
#include <optional>

#include "gregorian.h"

// The dates and flags that the mode loop and all views share.
struct DateState {
    Date today;       // the system date at the last reading
    Date shown;       // the date the user looks at; stepped by days and months
    Date normalised;  // the shown date when it was last checked, with its weekday
    Date calendar;    // the month a calendar, strip or grid shows, and the day marked in it
    // Set while a date is stepped by a month: normalising then keeps the day in the month.
    bool month_step = false;
    // With the original's holidays (OLD_HOLIDAYS:+): set when a pass over a month meets a
    // national holiday on a Sunday; the next Monday of the pass is then a substitute holiday.
    // Views clear it before each pass.
    bool substitute = false;
};

DateState& date_state();
void date_state_reset();

// The shown date checked: when it exists, it becomes the normalised date, which launches and
// new entries take, and is returned; otherwise both stay as they were.
std::optional<Date> note_shown_date(DateState& dates);

// Brings the shown date, after a step of one day or one month, back into the calendar:
// with the month-step flag the day is cut to the new month's length, without it a day past
// the end or before the start carries into the next or previous month. A step out of years
// 1-9999 stops at their first or last day. The weekday is left to check_date.
void normalise_shown_date();

// The system date as the shown date and today's date.
void take_system_date();

// The weekday of day 1 of the calendar date's month.
int first_weekday();

// 1 on a public holiday of the day's year, substitute and citizens' holidays included; with
// OLD_HOLIDAYS:+ on a day of the original's table.
int is_national_holiday(int year, int month, int day);
// 1 when the day is in the month's row of the configured personal holiday table.
int is_personal_holiday(int month, int day);

// ---- Texts into a caller buffer of size bytes: cut to size - 1 characters and a zero byte. ----

// Enough for every key of a valid date.
constexpr std::size_t kKeySize = 12;

void format_number(char* out, std::size_t size, int value);
// A leading "0" for values of 9 or less.
void format_two_digits(char* out, std::size_t size, int value);
// Blanks before the digits up to the width.
void format_right_aligned(char* out, std::size_t size, int value, int width);

// "1994/03/05": the key of a personal schedule entry.
void format_day_key(char* out, std::size_t size, int year, int month, int day);
// "1994/03": the key of a plan.
void format_plan_key(char* out, std::size_t size, int year, int month);
// "03/05": the key of a yearly event.
void format_event_key(char* out, std::size_t size, int month, int day);
// "M/05": the key of a personal event on a day of every month.
void format_monthly_key(char* out, std::size_t size, int day);
// "SAT": the key of a personal event on a weekday of every week.
void format_weekly_key(char* out, std::size_t size, int weekday);

// "SUN" to "SAT"; "" for a weekday outside 0-6.
const char* weekday_name(int weekday);

// ---- Day colours. ----

struct DayColour {
    int colour = 7;
    int effect = 0;
};

// Day d (weekday w) of the calendar date's month in a month grid or the Plan strip: marked
// with the today effect when the month is today's month and d the calendar date's day.
// Reads and updates the substitute flag under the original's holidays.
DayColour day_colour_main(int day, int weekday);
// The same in the Today strip, which marks the calendar date's day in any month.
DayColour day_colour_strip(int day, int weekday);
// The colour of a Weekly day label: national holidays before personal; under the original's
// holidays no substitute rule.
int day_colour_label(int year, int month, int day, int weekday);
