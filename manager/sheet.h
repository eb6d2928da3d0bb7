// The printed sheets of a month and of a week: each day's personal schedules and personal
// events in a table of PC-98 ruled-line characters, as Shift-JIS text.
#pragma once

#include <string>
#include <vector>

#include "calendar.h"

enum : int { kSheetMonthly = 0, kSheetWeekly = 1 };

// The lines of a sheet, without line ends. A ruled-line character is two bytes and one column,
// so a border line holds 142 bytes for its 71 columns.
struct Sheet {
    std::string title;
    std::vector<std::string> table;  // top border to bottom border
    std::string signature;           // empty unless NUMO_ID is set
};

// Monthly: the month of date, sixteen rows of two days (day n and day n + 16). Weekly: the
// seven days from date, which is the Monday of the week.
Sheet build_sheet(int kind, const Date& date);
