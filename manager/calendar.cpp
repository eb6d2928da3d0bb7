#include "calendar.h"

#include <cstdio>

#include "config.h"
#include "holidays.h"
#include "program_state.h"
#include "services.h"
#include "txt.h"

namespace {

DateState g_dates;
const bool kStateReset = register_state_reset(date_state_reset);

constexpr const char* kWeekdayNames[7] = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};

constexpr int kSunday = 0;
constexpr int kMonday = 1;
constexpr int kSaturday = 6;

constexpr int kPersonalHolidays = 20;

bool personal_holiday_in_year(int year, int month, int day) {
    return (year == g_dates.today.year || config().holiday_year_ck_off) &&
           is_personal_holiday(month, day);
}

int weekday_colour(int weekday) {
    if (weekday == kSunday) return config().sunday_color;
    if (weekday == kSaturday) return config().saturday_color;
    return kWhite;
}

// The original knew no substitute day of its own: a pass over a month carries a Sunday
// holiday over to the Monday after it.
int old_rules_colour(int day, int weekday, int colour) {
    const Date& calendar = g_dates.calendar;
    if (weekday == kMonday && g_dates.substitute) {
        colour = config().holiday2_color;
        g_dates.substitute = false;
    }
    if (old_table_holiday(calendar.year, calendar.month, day)) {
        colour = config().holiday_color;
        if (weekday == kSunday) g_dates.substitute = true;
    }
    return colour;
}

// Substitute days have a colour of their own wherever the day is known to be one.
int national_colour(int year, int month, int day) {
    const bool substitute =
        !config().old_holidays && holiday_kind(year, month, day) == HolidayKind::kSubstitute;
    return substitute ? config().holiday2_color : config().holiday_color;
}

// Colour of day d of the calendar month, before the effect of the variant.
int calendar_day_colour(int day, int weekday) {
    const Date& calendar = g_dates.calendar;
    int colour = weekday_colour(weekday);
    if (config().old_holidays) {
        colour = old_rules_colour(day, weekday, colour);
    } else if (is_national_holiday(calendar.year, calendar.month, day)) {
        colour = national_colour(calendar.year, calendar.month, day);
    }
    if (personal_holiday_in_year(calendar.year, calendar.month, day)) {
        colour = config().perholi_color;
    }
    return colour;
}

int today_effect() {
    return config().today_blink ? kBlink : kReverse;
}

const char* leading_zero(int value) {
    return value <= 9 ? "0" : "";
}

}  // namespace

DateState& date_state() {
    return g_dates;
}
void date_state_reset() {
    g_dates = DateState{};
}

std::optional<Date> note_shown_date(DateState& dates) {
    const std::optional<Date> checked =
        check_date(dates.shown.year, dates.shown.month, dates.shown.day);
    if (checked) dates.normalised = *checked;
    return checked;
}

void normalise_shown_date() {
    Date& d = g_dates.shown;
    if (d.month < 1) {
        d.month = 12;
        --d.year;
    } else if (d.month > 12) {
        d.month = 1;
        ++d.year;
    }
    if (g_dates.month_step) {
        if (d.day > month_length(d.year, d.month)) d.day = month_length(d.year, d.month);
    } else if (d.day > month_length(d.year, d.month)) {
        d.day = 1;
        if (++d.month > 12) {
            d.month = 1;
            ++d.year;
        }
    } else if (d.day < 1) {
        if (--d.month < 1) {
            d.month = 12;
            --d.year;
        }
        d.day = month_length(d.year, d.month);
    }
    if (d.year < kFirstYear) {
        d.year = kFirstYear;
        d.month = 1;
        d.day = 1;
    } else if (d.year > kLastYear) {
        d.year = kLastYear;
        d.month = 12;
        d.day = 31;
    }
}

void take_system_date() {
    Date& d = g_dates.shown;
    date_get(d.year, d.month, d.day, d.weekday);
    g_dates.today = d;
}

int first_weekday() {
    return weekday_of(g_dates.calendar.year, g_dates.calendar.month, 1);
}

int is_national_holiday(int year, int month, int day) {
    if (config().old_holidays) return old_table_holiday(year, month, day);
    return holiday_kind(year, month, day) != HolidayKind::kNone ? 1 : 0;
}

int is_personal_holiday(int month, int day) {
    if (month < 1 || month > 12 || day < 1) return 0;
    for (int i = 0; i < kPersonalHolidays; ++i) {
        if (config().holidays[month - 1][i] == day) return 1;
    }
    return 0;
}

void format_number(char* out, std::size_t size, int value) {
    std::snprintf(out, size, "%d", value);
}

void format_two_digits(char* out, std::size_t size, int value) {
    std::snprintf(out, size, "%s%d", leading_zero(value), value);
}

void format_right_aligned(char* out, std::size_t size, int value, int width) {
    std::snprintf(out, size, "%*d", width, value);
}

void format_day_key(char* out, std::size_t size, int year, int month, int day) {
    std::snprintf(out, size, "%d/%s%d/%s%d", year, leading_zero(month), month, leading_zero(day),
                  day);
}

void format_plan_key(char* out, std::size_t size, int year, int month) {
    std::snprintf(out, size, "%d/%s%d", year, leading_zero(month), month);
}

void format_event_key(char* out, std::size_t size, int month, int day) {
    std::snprintf(out, size, "%s%d/%s%d", leading_zero(month), month, leading_zero(day), day);
}

void format_monthly_key(char* out, std::size_t size, int day) {
    std::snprintf(out, size, "M/%s%d", leading_zero(day), day);
}

void format_weekly_key(char* out, std::size_t size, int weekday) {
    std::snprintf(out, size, "%s", weekday_name(weekday));
}

const char* weekday_name(int weekday) {
    if (weekday < 0 || weekday > 6) return "";
    return kWeekdayNames[weekday];
}

DayColour day_colour_main(int day, int weekday) {
    const Date& calendar = g_dates.calendar;
    const Date& today = g_dates.today;
    const int colour = calendar_day_colour(day, weekday);
    const bool marked =
        calendar.year == today.year && calendar.month == today.month && day == calendar.day;
    return DayColour{colour, marked ? today_effect() : kNoEffect};
}

DayColour day_colour_strip(int day, int weekday) {
    const int colour = calendar_day_colour(day, weekday);
    return DayColour{colour, day == g_dates.calendar.day ? today_effect() : kNoEffect};
}

int day_colour_label(int year, int month, int day, int weekday) {
    int colour = weekday_colour(weekday);
    if (personal_holiday_in_year(year, month, day)) colour = config().perholi_color;
    if (is_national_holiday(year, month, day)) colour = national_colour(year, month, day);
    return colour;
}
