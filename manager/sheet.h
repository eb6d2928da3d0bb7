// The printed sheets of a month and of a week: each day's personal schedules and personal
// events in a table of PC-98 ruled-line characters, as Shift-JIS text.
#pragma once

#include <string>
#include <vector>

#include "calendar.h"

enum : int { kSheetMonthly = 0, kSheetWeekly = 1 };

// Where a day's label (" 5 SAT ") stands in the table, for a copy that colours it.
struct SheetDay {
    int line = 0;    // of the table
    int column = 0;  // of its first blank
    int width = 0;   // in columns
    Date date;
};

// The lines of a sheet, without line ends. A ruled-line character is two bytes and one column,
// so a border line holds 142 bytes for its 71 columns.
struct Sheet {
    int kind = kSheetMonthly;
    std::string title;
    std::vector<std::string> table;  // top border to bottom border
    std::string signature;           // empty unless NUMO_ID is set
    std::vector<SheetDay> days;      // in the order of the dates
};

// Monthly: the month of date, sixteen rows of two days (day n and day n + 16). Weekly: the
// seven days from date, which is the Monday of the week.
Sheet build_sheet(int kind, const Date& date);

// MONTHLY.PRN or WEEKLY.PRN: the title, the table and the signature as Shift-JIS lines with
// CR LF.
std::string sheet_file_bytes(const Sheet& sheet);
