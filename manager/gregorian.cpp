#include "gregorian.h"

namespace {

constexpr int kMonthLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

bool valid_month(int month) {
    return 1 <= month && month <= 12;
}

int days_before_month(int year, int month) {
    int days = 0;
    for (int m = 1; m < month && m <= 12; ++m) days += month_length(year, m);
    return days;
}

}  // namespace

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

Date day_after(const Date& d) {
    Date next{d.year, d.month, d.day + 1, 0};
    if (next.day > month_length(d.year, d.month)) next = {d.year, d.month + 1, 1, 0};
    if (next.month > 12) next = {d.year + 1, 1, 1, 0};
    next.weekday = weekday_of(next.year, next.month, next.day);
    return next;
}

std::optional<Date> check_date(int year, int month, int day) {
    if (year < kFirstYear || year > kLastYear || !valid_month(month)) return std::nullopt;
    if (day < 1 || day > month_length(year, month)) return std::nullopt;
    return Date{year, month, day, weekday_of(year, month, day)};
}
