// Calendars of other programs (iCalendar, RFC 5545) to and from plain items, so the schedule's
// export and import deal only in dates and texts. The work is done by a module with libical
// (ical/), opened on first use.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "calendar_item.h"

// Opens the module; false, said on stderr after "program: ", when it cannot be opened. Without
// it, write_calendar gives an empty text and read_calendar reads nothing.
bool calendar_module_ready(const char* program);

// One VCALENDAR with the items, CR LF and folded lines as RFC 5545 wants; each DTSTAMP is the
// item's stamp.
std::string write_calendar(std::span<const CalendarItem> items);

// The events and to-dos of every calendar in text, added to read in their order; false when
// the text holds no calendar. A repeating event is one item with its rule when the personal
// events or the event file can hold it (one item per weekday or day of the month), else one
// item on each day it happens around today (an override in place of its occurrence, an
// excluded date left out); an event of several days is one item per day. Cancelled events and
// completed to-dos come marked as skipped; an item whose start is no time of day or in an
// unknown zone is left out and named in read.problems.
bool read_calendar(std::string_view text, const Date& today, CalendarRead& read);

// "zkmanag: name: line 12: DTSTART hour 25 ..." on stderr, one line each.
void tell_calendar_problems(const std::string& name, const std::vector<CalendarProblem>& problems);
