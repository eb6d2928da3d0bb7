// The holidays exactly as the original showed them: the law of the early 1990s frozen in a
// table, with equinox days from the year's place in the century.
#include "gregorian.h"
#include "holidays.h"

namespace {

// Up to three fixed holidays per month; 0 is an empty place.
constexpr int kHolidayPlaces = 3;
constexpr int kNationalHolidays[12][kHolidayPlaces] = {
    {1, 15, 0}, {11, 0, 0}, {21, 0, 0},  {29, 0, 0}, {3, 4, 5},  {0, 0, 0},
    {20, 0, 0}, {0, 0, 0},  {15, 23, 0}, {10, 0, 0}, {3, 23, 0}, {23, 0, 0},
};

bool before_1996(int year) {
    return year < 1996;
}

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

}  // namespace

int old_table_holiday(int year, int month, int day) {
    if (month < 1 || month > 12 || day < 1) return 0;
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

// No day of the table is the last of its month, so the Sunday is always in the Monday's month.
int old_table_substitute(int year, int month, int day) {
    if (!check_date(year, month, day) || weekday_of(year, month, day) != 1 || day == 1) return 0;
    return old_table_holiday(year, month, day - 1);
}
