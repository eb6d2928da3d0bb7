#include "holidays.h"

#include "gregorian.h"
#include "sjis.h"

namespace {

enum class Rule { kFixed, kNthMonday, kSpringEquinox, kAutumnEquinox };

// A holiday as a law set it for a span of years. day is the date of a fixed day, the rank of
// the Monday for a Monday rule, unused for an equinox.
struct HolidayRow {
    Utf8Literal name;
    int first, last;
    int month;
    Rule rule;
    int day;
};

constexpr int kOpen = 9999;

// The Act came into force on 20 July 1948: that year kept only the days after it.
constexpr HolidayRow kHolidays[] = {
    {"元日", 1949, kOpen, 1, Rule::kFixed, 1},
    {"成人の日", 1949, 1999, 1, Rule::kFixed, 15},
    {"成人の日", 2000, kOpen, 1, Rule::kNthMonday, 2},
    // Set by cabinet order in December 1966, first kept in 1967.
    {"建国記念の日", 1967, kOpen, 2, Rule::kFixed, 11},
    {"天皇誕生日", 2020, kOpen, 2, Rule::kFixed, 23},
    {"春分の日", 1949, kOpen, 3, Rule::kSpringEquinox, 0},
    {"天皇誕生日", 1949, 1988, 4, Rule::kFixed, 29},
    {"みどりの日", 1989, 2006, 4, Rule::kFixed, 29},
    {"昭和の日", 2007, kOpen, 4, Rule::kFixed, 29},
    {"憲法記念日", 1949, kOpen, 5, Rule::kFixed, 3},
    {"みどりの日", 2007, kOpen, 5, Rule::kFixed, 4},
    {"こどもの日", 1949, kOpen, 5, Rule::kFixed, 5},
    {"海の日", 1996, 2002, 7, Rule::kFixed, 20},
    {"海の日", 2003, 2019, 7, Rule::kNthMonday, 3},
    {"海の日", 2022, kOpen, 7, Rule::kNthMonday, 3},
    {"山の日", 2016, 2019, 8, Rule::kFixed, 11},
    {"山の日", 2022, kOpen, 8, Rule::kFixed, 11},
    {"敬老の日", 1966, 2002, 9, Rule::kFixed, 15},
    {"敬老の日", 2003, kOpen, 9, Rule::kNthMonday, 3},
    {"秋分の日", 1948, kOpen, 9, Rule::kAutumnEquinox, 0},
    {"体育の日", 1966, 1999, 10, Rule::kFixed, 10},
    {"体育の日", 2000, 2019, 10, Rule::kNthMonday, 2},
    {"スポーツの日", 2022, kOpen, 10, Rule::kNthMonday, 2},
    {"文化の日", 1948, kOpen, 11, Rule::kFixed, 3},
    {"勤労感謝の日", 1948, kOpen, 11, Rule::kFixed, 23},
    {"天皇誕生日", 1989, 2018, 12, Rule::kFixed, 23},
    // Days of their own laws.
    {"皇太子明仁親王の結婚の儀", 1959, 1959, 4, Rule::kFixed, 10},
    {"昭和天皇の大喪の礼", 1989, 1989, 2, Rule::kFixed, 24},
    {"即位礼正殿の儀", 1990, 1990, 11, Rule::kFixed, 12},
    {"皇太子徳仁親王の結婚の儀", 1993, 1993, 6, Rule::kFixed, 9},
    {"天皇の即位の日", 2019, 2019, 5, Rule::kFixed, 1},
    {"即位礼正殿の儀", 2019, 2019, 10, Rule::kFixed, 22},
    // The Olympic Games of Tokyo moved three holidays next to their opening and closing.
    {"海の日", 2020, 2020, 7, Rule::kFixed, 23},
    {"スポーツの日", 2020, 2020, 7, Rule::kFixed, 24},
    {"山の日", 2020, 2020, 8, Rule::kFixed, 10},
    {"海の日", 2021, 2021, 7, Rule::kFixed, 22},
    {"スポーツの日", 2021, 2021, 7, Rule::kFixed, 23},
    {"山の日", 2021, 2021, 8, Rule::kFixed, 8},
};

// The observatory's equinox formula: the constant of the day in March or September and the
// span of years it holds for.
struct EquinoxSpan {
    int first, last;
    double spring, autumn;
};

constexpr EquinoxSpan kEquinoxSpans[] = {
    {1900, 1979, 20.8357, 23.2588},
    {1980, 2099, 20.8431, 23.2488},
};

// The substitute day came in on 12 April 1973 as the day after a Sunday holiday; from 2007 it
// is the first day after it that is no holiday. Before 2007 no holiday of the table ever
// followed a Sunday holiday, so the rule of 2007 gives the same days for those years.
constexpr Date kFirstSubstituteSunday{1973, 4, 12};
// A Sunday holiday with holidays after it hands its day on at most this far.
constexpr int kLongestHolidayRun = 7;
// The citizens' holiday came in with the amendment of December 1985.
constexpr int kFirstCitizensYear = 1986;

constexpr int kSunday = 0;
constexpr int kMonday = 1;

int floor_div(int a, int b) {
    return a / b - (a % b != 0 && (a < 0) != (b < 0));
}

// 0 in a year outside the formula's spans.
int equinox_day(int year, Rule rule) {
    for (const EquinoxSpan& s : kEquinoxSpans) {
        if (year < s.first || year > s.last) continue;
        const double constant = rule == Rule::kSpringEquinox ? s.spring : s.autumn;
        const int y = year - 1980;
        return static_cast<int>(constant + 0.242194 * y - floor_div(y, 4));
    }
    return 0;
}

int row_day(const HolidayRow& row, int year) {
    switch (row.rule) {
        case Rule::kFixed:
            return row.day;
        case Rule::kNthMonday:
            return 1 + (kMonday - weekday_of(year, row.month, 1) + 7) % 7 + 7 * (row.day - 1);
        case Rule::kSpringEquinox:
        case Rule::kAutumnEquinox:
            return equinox_day(year, row.rule);
    }
    return 0;
}

const HolidayRow* row_of(const Date& d) {
    for (const HolidayRow& row : kHolidays) {
        if (row.month == d.month && row.first <= d.year && d.year <= row.last &&
            row_day(row, d.year) == d.day)
            return &row;
    }
    return nullptr;
}

bool on_or_after(const Date& d, const Date& from) {
    if (d.year != from.year) return d.year > from.year;
    if (d.month != from.month) return d.month > from.month;
    return d.day >= from.day;
}

Date day_after(Date d, int delta) {
    d.day += delta;
    if (d.day < 1) {
        if (--d.month < 1) {
            d.month = 12;
            --d.year;
        }
        d.day = month_length(d.year, d.month);
    } else if (d.day > month_length(d.year, d.month)) {
        d.day = 1;
        if (++d.month > 12) {
            d.month = 1;
            ++d.year;
        }
    }
    d.weekday = weekday_of(d.year, d.month, d.day);
    return d;
}

// A Sunday holiday hands its day on over the holidays that follow it to d.
bool is_substitute(const Date& d) {
    for (int back = 1; back <= kLongestHolidayRun; ++back) {
        const Date before = day_after(d, -back);
        if (!row_of(before)) return false;
        if (before.weekday == kSunday) return on_or_after(before, kFirstSubstituteSunday);
    }
    return false;
}

bool is_citizens(const Date& d) {
    return d.year >= kFirstCitizensYear && d.weekday != kSunday && row_of(day_after(d, -1)) &&
           row_of(day_after(d, 1)) && !is_substitute(d);
}

struct Found {
    HolidayKind kind;
    Utf8Literal name;  // of a holiday
};

Found find(int year, int month, int day) {
    if (year < kFirstYear || year > kLastYear || day < 1 || day > month_length(year, month))
        return {HolidayKind::kNone, ""};
    const Date d{year, month, day, weekday_of(year, month, day)};
    if (const HolidayRow* row = row_of(d)) return {HolidayKind::kNational, row->name};
    if (is_substitute(d)) return {HolidayKind::kSubstitute, "振替休日"};
    if (is_citizens(d)) return {HolidayKind::kCitizens, "国民の休日"};
    return {HolidayKind::kNone, ""};
}

}  // namespace

HolidayKind holiday_kind(int year, int month, int day) {
    return find(year, month, day).kind;
}

const char* holiday_name(int year, int month, int day) {
    const Found found = find(year, month, day);
    return found.kind == HolidayKind::kNone ? nullptr : sj(found.name);
}
