// An item of a calendar of other programs, in the terms of the schedule: what the iCalendar
// module reads and writes.
#pragma once

#include <cstdint>
#include <string>

#include "gregorian.h"

enum class Repeat { kNone, kMonthly, kWeekly, kYearly };

struct CalendarItem {
    bool todo = false;  // a VTODO due on date; otherwise a VEVENT that starts on date
    Date date;          // the weekday is not used
    int minute = -1;    // a timed event's local start, minutes after midnight; -1 all day
    Repeat repeat = Repeat::kNone;
    int repeat_day = 0;       // kMonthly: day of the month; kWeekly: weekday 0-6 (0 = Sunday)
    bool other_rule = false;  // read: a rule the item stands for by its first occurrence only
    std::string summary;      // UTF-8
    std::string uid;
    std::int64_t stamp = 0;  // written: DTSTAMP, seconds since 1970 UTC
};

// Something of a calendar file that no item could be made of, named for its line (from 1; 0
// when it is not known): "DTSTART hour 25 ...".
struct CalendarProblem {
    int line;
    std::string text;
};
