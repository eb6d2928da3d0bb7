// An item of a calendar of other programs, in the terms of the schedule: what the iCalendar
// module reads and writes.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "gregorian.h"

enum class Repeat { kNone, kMonthly, kWeekly, kYearly };

// Why a read item is not to be placed.
enum class Skip { kNone, kCancelled, kCompleted, kOutsideWindow };

struct CalendarItem {
    bool todo = false;  // a VTODO due on date; otherwise a VEVENT that starts on date
    Date date;          // the weekday is not used
    int minute = -1;    // a timed event's local start, minutes after midnight; -1 all day
    Repeat repeat = Repeat::kNone;
    int repeat_day = 0;  // kMonthly: day of the month; kWeekly: weekday 0-6 (0 = Sunday)
    // read: one day of a series or of an event of several days, which stands for the file's
    // item only together with the others
    bool occurrence = false;
    // read: which occurrence of a series it is, as RECURRENCE-ID names it in the series' own
    // form ("20260106T190000", "20260106"); empty for an item that does not repeat
    std::string recurrence;
    int part = 0;  // read: its day of an event of several days, from 0
    Skip skip = Skip::kNone;
    std::string summary;  // UTF-8
    std::string uid;
    std::int64_t stamp = 0;  // written: DTSTAMP, seconds since 1970 UTC
};

// Something of a calendar file that no item could be made of, named for its line (from 1; 0
// when it is not known): "DTSTART hour 25 ...".
struct CalendarProblem {
    int line;
    std::string text;
};

// What a calendar text gave.
struct CalendarRead {
    std::vector<CalendarItem> items;
    int undated = 0;  // items without a start (or a due date)
    // What the schedule cannot hold, by property or component name ("LOCATION", "VALARM"):
    // how many items had it.
    std::map<std::string, int> dropped;
    std::vector<CalendarProblem> problems;  // what was left out, and why
};

// Series are laid out on their days from a year before today to three years after it.
constexpr int kYearsBack = 1;
constexpr int kYearsAhead = 3;
// The most days an event of several days is placed on.
constexpr int kLongestEvent = 62;
