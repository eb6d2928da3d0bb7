// Gregorian arithmetic on the dates the schedule manager keeps.
#pragma once

#include <optional>

// A date as the DOS date service gives it: year plain (1994), month 1-12, day 1-31,
// weekday 0-6 with 0 = Sunday.
struct Date {
    int year = 0, month = 0, day = 0, weekday = 0;
};

// The years the day keys can carry in their four year digits.
constexpr int kFirstYear = 1;
constexpr int kLastYear = 9999;

bool is_leap_year(int year);
// 28 to 31; 0 for a month outside 1-12.
int month_length(int year, int month);
// 0-6, 0 = Sunday, for any valid date of the years above.
int weekday_of(int year, int month, int day);
// The day after d, with its weekday.
Date day_after(const Date& d);

// The date with its weekday, when it exists (year 1-9999, month 1-12, day 1 to the month's
// length).
std::optional<Date> check_date(int year, int month, int day);
