// Public holidays by the law of each year: the Cabinet Office's lists around every amendment,
// the equinox days, the substitute and citizens' rules, and every year 1980-2040 against a
// second reading of the law written here day by day.
#include "holidays.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <vector>

#include "sjis.h"

namespace {

using std::chrono::day;
using std::chrono::month;
using std::chrono::sys_days;
using std::chrono::weekday;
using std::chrono::year;
using std::chrono::year_month_day;

// A date as "MMDD" with the day's kind: N national, S substitute, C citizens'.
struct Listed {
    int mmdd;
    char kind;
};

std::vector<Listed> holidays_of(int y) {
    std::vector<Listed> found;
    for (int m = 1; m <= 12; ++m) {
        for (int d = 1; d <= 31; ++d) {
            const HolidayKind k = holiday_kind(y, m, d);
            if (k == HolidayKind::kNone) continue;
            const char kind = k == HolidayKind::kSubstitute ? 'S'
                              : k == HolidayKind::kCitizens ? 'C'
                                                            : 'N';
            found.push_back({m * 100 + d, kind});
        }
    }
    return found;
}

std::string as_text(const std::vector<Listed>& days) {
    std::string text;
    for (const Listed& l : days) text += std::to_string(l.mmdd) + l.kind + " ";
    return text;
}

struct YearList {
    int year;
    std::vector<Listed> days;
};

class PublishedYearTest : public ::testing::TestWithParam<YearList> {};

TEST_P(PublishedYearTest, GivesTheCabinetOfficesList) {
    const YearList& c = GetParam();
    EXPECT_EQ(as_text(holidays_of(c.year)), as_text(c.days)) << c.year;
}

INSTANTIATE_TEST_SUITE_P(
    Years, PublishedYearTest,
    ::testing::Values(
        // The substitute day from 12 April: 11 February, a Sunday, hands on nothing.
        YearList{1973,
                 {{101, 'N'},
                  {115, 'N'},
                  {211, 'N'},
                  {321, 'N'},
                  {429, 'N'},
                  {430, 'S'},
                  {503, 'N'},
                  {505, 'N'},
                  {915, 'N'},
                  {923, 'N'},
                  {924, 'S'},
                  {1010, 'N'},
                  {1103, 'N'},
                  {1123, 'N'}}},
        // The first citizens' holiday.
        YearList{1988,
                 {{101, 'N'},
                  {115, 'N'},
                  {211, 'N'},
                  {320, 'N'},
                  {321, 'S'},
                  {429, 'N'},
                  {503, 'N'},
                  {504, 'C'},
                  {505, 'N'},
                  {915, 'N'},
                  {923, 'N'},
                  {1010, 'N'},
                  {1103, 'N'},
                  {1123, 'N'}}},
        // Greenery Day, the funeral of the Shōwa Emperor and the new Emperor's Birthday.
        YearList{1989,
                 {{101, 'N'},
                  {102, 'S'},
                  {115, 'N'},
                  {116, 'S'},
                  {211, 'N'},
                  {224, 'N'},
                  {321, 'N'},
                  {429, 'N'},
                  {503, 'N'},
                  {504, 'C'},
                  {505, 'N'},
                  {915, 'N'},
                  {923, 'N'},
                  {1010, 'N'},
                  {1103, 'N'},
                  {1123, 'N'},
                  {1223, 'N'}}},
        // Shōwa Day, Greenery Day on 4 May, substitutes on the next day that is none.
        YearList{2007,
                 {{101, 'N'},
                  {108, 'N'},
                  {211, 'N'},
                  {212, 'S'},
                  {321, 'N'},
                  {429, 'N'},
                  {430, 'S'},
                  {503, 'N'},
                  {504, 'N'},
                  {505, 'N'},
                  {716, 'N'},
                  {917, 'N'},
                  {923, 'N'},
                  {924, 'S'},
                  {1008, 'N'},
                  {1103, 'N'},
                  {1123, 'N'},
                  {1223, 'N'},
                  {1224, 'S'}}},
        // The accession: citizens' holidays on either side of 1 May, no Emperor's Birthday.
        YearList{2019, {{101, 'N'},  {114, 'N'},  {211, 'N'},  {321, 'N'}, {429, 'N'}, {430, 'C'},
                        {501, 'N'},  {502, 'C'},  {503, 'N'},  {504, 'N'}, {505, 'N'}, {506, 'S'},
                        {715, 'N'},  {811, 'N'},  {812, 'S'},  {916, 'N'}, {923, 'N'}, {1014, 'N'},
                        {1022, 'N'}, {1103, 'N'}, {1104, 'S'}, {1123, 'N'}}},
        // The Olympic year: Marine, Sports and Mountain Day moved, none in October.
        YearList{2020,
                 {{101, 'N'},
                  {113, 'N'},
                  {211, 'N'},
                  {223, 'N'},
                  {224, 'S'},
                  {320, 'N'},
                  {429, 'N'},
                  {503, 'N'},
                  {504, 'N'},
                  {505, 'N'},
                  {506, 'S'},
                  {723, 'N'},
                  {724, 'N'},
                  {810, 'N'},
                  {921, 'N'},
                  {922, 'N'},
                  {1103, 'N'},
                  {1123, 'N'}}},
        YearList{2021,
                 {{101, 'N'},
                  {111, 'N'},
                  {211, 'N'},
                  {223, 'N'},
                  {320, 'N'},
                  {429, 'N'},
                  {503, 'N'},
                  {504, 'N'},
                  {505, 'N'},
                  {722, 'N'},
                  {723, 'N'},
                  {808, 'N'},
                  {809, 'S'},
                  {920, 'N'},
                  {923, 'N'},
                  {1103, 'N'},
                  {1123, 'N'}}},
        YearList{2026,
                 {{101, 'N'},
                  {112, 'N'},
                  {211, 'N'},
                  {223, 'N'},
                  {320, 'N'},
                  {429, 'N'},
                  {503, 'N'},
                  {504, 'N'},
                  {505, 'N'},
                  {506, 'S'},
                  {720, 'N'},
                  {811, 'N'},
                  {921, 'N'},
                  {922, 'C'},
                  {923, 'N'},
                  {1012, 'N'},
                  {1103, 'N'},
                  {1123, 'N'}}}));

struct DayCase {
    int year, month, day;
    HolidayKind kind;
};

class AmendmentTest : public ::testing::TestWithParam<DayCase> {};

TEST_P(AmendmentTest, TheDayFollowsTheLawOfItsYear) {
    const DayCase& c = GetParam();
    EXPECT_EQ(holiday_kind(c.year, c.month, c.day), c.kind)
        << c.year << "/" << c.month << "/" << c.day;
}

constexpr HolidayKind kN = HolidayKind::kNational, kS = HolidayKind::kSubstitute,
                      kC = HolidayKind::kCitizens, kNo = HolidayKind::kNone;

INSTANTIATE_TEST_SUITE_P(
    Days, AmendmentTest,
    ::testing::Values(
        // The Act came in on 20 July 1948.
        DayCase{1948, 1, 1, kNo}, DayCase{1948, 11, 3, kN}, DayCase{1949, 1, 1, kN},
        DayCase{1959, 4, 10, kN}, DayCase{1960, 4, 10, kNo},
        // The amendment of 1966; Foundation Day's date came by cabinet order at its end.
        DayCase{1965, 9, 15, kNo}, DayCase{1966, 9, 15, kN}, DayCase{1966, 10, 10, kN},
        DayCase{1966, 2, 11, kNo}, DayCase{1967, 2, 11, kN},
        // Before 12 April 1973 a Sunday holiday handed on nothing.
        DayCase{1972, 1, 16, kNo}, DayCase{1973, 2, 12, kNo},
        // Until 2006 the substitute was the Monday only, even when it was a holiday itself.
        DayCase{1987, 5, 4, kS}, DayCase{1998, 5, 4, kS}, DayCase{1998, 5, 6, kNo},
        DayCase{2008, 5, 6, kS}, DayCase{2009, 5, 6, kS}, DayCase{2009, 5, 4, kN},
        // Citizens' holidays: not before the amendment, not on a Sunday.
        DayCase{1985, 5, 4, kNo}, DayCase{1986, 5, 4, kNo}, DayCase{1994, 5, 4, kC},
        DayCase{1992, 5, 4, kS}, DayCase{2009, 9, 22, kC}, DayCase{2015, 9, 22, kC},
        DayCase{2006, 5, 4, kC}, DayCase{1990, 11, 12, kN}, DayCase{1993, 6, 9, kN},
        DayCase{1994, 6, 9, kNo}, DayCase{1995, 7, 20, kNo}, DayCase{1996, 7, 20, kN},
        DayCase{2002, 7, 20, kN},
        // The Monday moves of 2000 and 2003.
        DayCase{1999, 1, 15, kN}, DayCase{2000, 1, 15, kNo}, DayCase{2000, 1, 10, kN},
        DayCase{1998, 10, 12, kNo}, DayCase{2000, 10, 9, kN}, DayCase{2000, 10, 10, kNo},
        DayCase{2003, 7, 20, kNo}, DayCase{2003, 7, 21, kN}, DayCase{2004, 9, 15, kNo},
        DayCase{2004, 9, 20, kN}, DayCase{2015, 8, 11, kNo}, DayCase{2016, 8, 11, kN},
        DayCase{2018, 12, 24, kS}, DayCase{2019, 12, 23, kNo}, DayCase{2022, 7, 18, kN},
        DayCase{2022, 10, 10, kN}, DayCase{2022, 8, 11, kN},
        // Days that no calendar holds.
        DayCase{2026, 2, 30, kNo}, DayCase{2026, 13, 1, kNo}, DayCase{2026, 0, 1, kNo},
        DayCase{2026, 1, 0, kNo}, DayCase{0, 1, 1, kNo}, DayCase{10000, 1, 1, kNo}));

// The published equinox days 1980-2040, a digit per year by decade: 0/1 for 20/21 March,
// 2/3 for 22/23 September.
constexpr const char* kSpring[] = {"0111011101", "1100110011", "0011001100", "1100110011",
                                   "0011000100", "0100010001", "0"};
constexpr const char* kAutumn[] = {"3333333333", "3333333333", "3333333333", "3323332333",
                                   "2333233323", "3323332333", "2"};

int equinox_of(const char* const (&decades)[7], int y) {
    return 20 + (decades[(y - 1980) / 10][(y - 1980) % 10] - '0');
}

bool named(int y, int m, int d, const char* utf8) {
    const char* name = holiday_name(y, m, d);
    return name && std::string(name) == sjis_text(utf8);
}

TEST(EquinoxDayTest, MatchesThePublishedDays1980To2040) {
    for (int y = 1980; y <= 2040; ++y) {
        for (int d = 19; d <= 22; ++d)
            EXPECT_EQ(named(y, 3, d, "春分の日"), d == equinox_of(kSpring, y)) << y << "/3/" << d;
        for (int d = 21; d <= 24; ++d)
            EXPECT_EQ(named(y, 9, d, "秋分の日"), d == equinox_of(kAutumn, y)) << y << "/9/" << d;
    }
}

TEST(EquinoxDayTest, YearsBefore1980TakeTheirOwnConstants) {
    struct Case {
        int year, spring, autumn;
    };
    for (const Case& c : {Case{1979, 21, 24}, Case{1971, 21, 24}, Case{1960, 20, 23},
                          Case{1949, 21, 23}, Case{1975, 21, 24}, Case{1976, 20, 23}}) {
        EXPECT_TRUE(named(c.year, 3, c.spring, "春分の日")) << c.year;
        EXPECT_TRUE(named(c.year, 9, c.autumn, "秋分の日")) << c.year;
    }
}

struct NameCase {
    int year, month, day;
    const char* name;  // nullptr: no holiday
};

TEST(HolidayNameTest, EachDayCarriesTheNameOfItsYear) {
    const NameCase cases[] = {
        {2026, 1, 1, "元日"},
        {2026, 1, 12, "成人の日"},
        {2026, 2, 11, "建国記念の日"},
        {2026, 2, 23, "天皇誕生日"},
        {1990, 12, 23, "天皇誕生日"},
        {1988, 4, 29, "天皇誕生日"},
        {1989, 4, 29, "みどりの日"},
        {2007, 4, 29, "昭和の日"},
        {2007, 5, 4, "みどりの日"},
        {2026, 5, 3, "憲法記念日"},
        {2026, 5, 5, "こどもの日"},
        {2026, 7, 20, "海の日"},
        {2026, 8, 11, "山の日"},
        {2026, 9, 21, "敬老の日"},
        {1999, 10, 10, "体育の日"},
        {2019, 10, 14, "体育の日"},
        {2020, 7, 24, "スポーツの日"},
        {2026, 10, 12, "スポーツの日"},
        {2026, 11, 3, "文化の日"},
        {2026, 11, 23, "勤労感謝の日"},
        {2026, 5, 6, "振替休日"},
        {2026, 9, 22, "国民の休日"},
        {1959, 4, 10, "皇太子明仁親王の結婚の儀"},
        {1989, 2, 24, "昭和天皇の大喪の礼"},
        {1990, 11, 12, "即位礼正殿の儀"},
        {1993, 6, 9, "皇太子徳仁親王の結婚の儀"},
        {2019, 5, 1, "天皇の即位の日"},
        {2019, 10, 22, "即位礼正殿の儀"},
        {2026, 1, 2, nullptr},
        {2026, 12, 23, nullptr},
    };
    for (const NameCase& c : cases) {
        const char* name = holiday_name(c.year, c.month, c.day);
        if (!c.name) {
            EXPECT_EQ(name, nullptr) << c.year << "/" << c.month << "/" << c.day;
        } else {
            EXPECT_TRUE(named(c.year, c.month, c.day, c.name))
                << c.year << "/" << c.month << "/" << c.day << " " << c.name;
        }
    }
}

// ---- The law read a second time, day by day, for the years 1980-2040. ----

int wd(int y, int m, int d) {
    return static_cast<int>(
        weekday{sys_days{year{y} / month(unsigned(m)) / day(unsigned(d))}}.c_encoding());
}

int monday(int y, int m, int n) {
    int d = 1;
    while (wd(y, m, d) != 1) ++d;
    return d + 7 * (n - 1);
}

// The days the Act and the special laws name, as MMDD.
std::set<int> named_days(int y) {
    std::set<int> s{101, 211, 300 + equinox_of(kSpring, y), 429,
                    503, 505, 900 + equinox_of(kAutumn, y), 1103,
                    1123};
    s.insert(y < 2000 ? 115 : 100 + monday(y, 1, 2));
    if (y >= 2007) s.insert(504);
    if (y >= 1989 && y <= 2018) s.insert(1223);
    if (y >= 2020) s.insert(223);
    if (y == 1989) s.insert(224);
    if (y == 1990) s.insert(1112);
    if (y == 1993) s.insert(609);
    if (y == 2019) s.insert({501, 1022});
    if (y >= 1996 && y <= 2002) s.insert(720);
    if (y >= 2003 && y != 2020 && y != 2021) s.insert(700 + monday(y, 7, 3));
    if (y >= 2016 && y != 2020 && y != 2021) s.insert(811);
    s.insert(y < 2003 ? 915 : 900 + monday(y, 9, 3));
    if (y < 2000) s.insert(1010);
    if (y >= 2000 && y != 2020 && y != 2021) s.insert(1000 + monday(y, 10, 2));
    if (y == 2020) s.insert({723, 724, 810});
    if (y == 2021) s.insert({722, 723, 808});
    return s;
}

int day_of_year(int y, int mmdd) {
    const sys_days start{year{y} / 1 / 1};
    const sys_days date{year{y} / month(unsigned(mmdd / 100)) / day(unsigned(mmdd % 100))};
    return (date - start).count();
}

int mmdd_of(int y, int n) {
    const year_month_day d{sys_days{year{y} / 1 / 1} + std::chrono::days{n}};
    return int(unsigned(d.month())) * 100 + int(unsigned(d.day()));
}

// Every holiday of the year with its kind; no Sunday holiday falls on 31 December in these
// years, so a year's days hand on nothing into the next.
std::vector<Listed> law_of(int y) {
    const std::set<int> named = named_days(y);
    const int length = std::chrono::year{y}.is_leap() ? 366 : 365;
    std::vector<char> kind(length + 1, 0);
    for (int mmdd : named) kind[day_of_year(y, mmdd)] = 'N';
    for (int mmdd : named) {
        if (wd(y, mmdd / 100, mmdd % 100) != 0) continue;
        int n = day_of_year(y, mmdd) + 1;
        if (y >= 2007) {
            while (kind[n]) ++n;
        }
        if (!kind[n]) kind[n] = 'S';
    }
    for (int n = 1; n < length - 1; ++n) {
        const int mmdd = mmdd_of(y, n);
        if (y >= 1986 && !kind[n] && kind[n - 1] == 'N' && kind[n + 1] == 'N' &&
            wd(y, mmdd / 100, mmdd % 100) != 0)
            kind[n] = 'C';
    }
    std::vector<Listed> days;
    for (int n = 0; n < length; ++n)
        if (kind[n]) days.push_back({mmdd_of(y, n), kind[n]});
    return days;
}

TEST(HolidayLawTest, EveryYear1980To2040HasTheHolidaysTheLawGives) {
    // How many days the law gives off; the years of the one-off days stand out.
    const std::vector<std::pair<int, size_t>> counts{
        {1989, 17}, {2019, 22}, {2020, 18}, {2021, 17}, {2026, 18}};
    for (const auto& [y, count] : counts) EXPECT_EQ(law_of(y).size(), count) << y;
    for (int y = 1980; y <= 2040; ++y) {
        EXPECT_EQ(as_text(holidays_of(y)), as_text(law_of(y))) << y;
    }
}

}  // namespace
