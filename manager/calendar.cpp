#include "calendar.h"

#include <cstdio>

#include "config.h"
#include "services.h"
#include "txt.h"

namespace {

DateState g_dates;

constexpr int kMonthLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

constexpr const char* kWeekdayNames[7] = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};

constexpr int kSunday = 0;
constexpr int kMonday = 1;
constexpr int kSaturday = 6;

// Up to three fixed holidays per month; 0 is an empty place.
constexpr int kHolidayPlaces = 3;
constexpr int kNationalHolidays[12][kHolidayPlaces] = {
    {1, 15, 0}, {11, 0, 0}, {21, 0, 0},  {29, 0, 0}, {3, 4, 5},  {0, 0, 0},
    {20, 0, 0}, {0, 0, 0},  {15, 23, 0}, {10, 0, 0}, {3, 23, 0}, {23, 0, 0},
};

bool before_1996(int year) {
    return year < 1996;
}

// The equinox days move with the year of the century and its place in the leap cycle.
bool spring_equinox_on_20th(int year) {
    const int y = year % 100;
    const int r = y % 4;
    return (((0 <= y && y <= 27) || y >= 92) && (r == 0 || r == 1)) ||
           (28 <= y && y <= 50 && r != 3) || (72 <= y && y <= 92 && r == 0);
}

bool autumn_equinox_on_24th(int year) {
    return year % 100 == 71;
}

bool autumn_equinox_on_22nd(int year) {
    const int y = year % 100;
    return (10 <= y && y <= 50 && y % 4 == 0) || y == 45 || y == 49 || y == 75 || y == 79;
}

// A rule puts another day (0: none) into one place of a month's row in the years it names.
struct HolidayRule {
    int month;
    int place;
    int day;
    bool (*applies)(int year);
};

constexpr HolidayRule kHolidayRules[] = {
    {7, 0, 0, before_1996},  // Marine Day, first kept in 1996
    {3, 0, 20, spring_equinox_on_20th},
    {9, 1, 24, autumn_equinox_on_24th},
    {9, 1, 22, autumn_equinox_on_22nd},
};

constexpr int kPersonalHolidays = 20;

bool valid_month(int month) {
    return 1 <= month && month <= 12;
}

int days_before_month(int year, int month) {
    int days = 0;
    for (int m = 1; m < month && m <= 12; ++m) days += month_length(year, m);
    return days;
}

bool personal_holiday_in_year(int year, int month, int day) {
    return (year == g_dates.today.year || config().holiday_year_ck_off) &&
           is_personal_holiday(month, day);
}

int weekday_colour(int weekday) {
    if (weekday == kSunday) return config().sunday_color;
    if (weekday == kSaturday) return config().saturday_color;
    return kWhite;
}

// Colour of day d of the calendar month, before the effect of the variant.
int calendar_day_colour(int day, int weekday) {
    const Date& calendar = g_dates.calendar;
    int colour = weekday_colour(weekday);
    if (weekday == kMonday && g_dates.substitute) {
        colour = config().holiday2_color;
        g_dates.substitute = false;
    }
    if (is_national_holiday(calendar.year, calendar.month, day)) {
        colour = config().holiday_color;
        if (weekday == kSunday) g_dates.substitute = true;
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

bool is_leap_year(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int month_length(int year, int month) {
    if (!valid_month(month)) return 0;
    if (month == 2 && is_leap_year(year)) return 29;
    return kMonthLengths[month - 1];
}

int weekday_of(int year, int month, int day) {
    const int y = year - 1;
    const int days = year + y / 4 - y / 100 + y / 400 + days_before_month(year, month) + day - 1;
    return (days % 7 + 7) % 7;
}

int check_date(int year, int month, int day) {
    if (year < kFirstYear || year > kLastYear || !valid_month(month)) return 0;
    if (day < 1 || day > month_length(year, month)) return 0;
    g_dates.normalised = Date{year, month, day, weekday_of(year, month, day)};
    return 1;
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
    if (!valid_month(month) || day < 1) return 0;
    int places[kHolidayPlaces];
    for (int i = 0; i < kHolidayPlaces; ++i) places[i] = kNationalHolidays[month - 1][i];
    for (const HolidayRule& rule : kHolidayRules) {
        if (rule.month == month && rule.applies(year)) places[rule.place] = rule.day;
    }
    for (int place : places) {
        if (place == day) return 1;
    }
    return 0;
}

int is_personal_holiday(int month, int day) {
    if (!valid_month(month) || day < 1) return 0;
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
    if (is_national_holiday(year, month, day)) colour = config().holiday_color;
    return colour;
}
