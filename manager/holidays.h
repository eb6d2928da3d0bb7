// Japan's public holidays as the National Holidays Act and its amendments made them in each
// year, with their names; and the fixed table of the early 1990s that the original screens
// showed, kept for those who want them back.
#pragma once

enum class HolidayKind {
    kNone,
    kNational,    // a holiday of the Act or a one-off day by its own law
    kSubstitute,  // 振替休日: the day a Sunday holiday hands on
    kCitizens,    // 国民の休日: a weekday held between two holidays
};

HolidayKind holiday_kind(int year, int month, int day);
// The day's name in Shift-JIS, or nullptr on a day that is no holiday.
const char* holiday_name(int year, int month, int day);

// The table of the original: fixed days, its own equinox rules, no substitute or citizens'
// rule. 1 on a day of the table.
int old_table_holiday(int year, int month, int day);
// 1 on the Monday after a Sunday of the table, which the original's calendars coloured as a
// substitute holiday.
int old_table_substitute(int year, int month, int day);
