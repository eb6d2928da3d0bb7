// Calendars of other programs (iCalendar, RFC 5545) to and from plain items, so the schedule's
// export and import deal only in dates and texts. The work is done by a module with libical
// (ical/), opened on first use.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "calendar_item.h"

// Opens the module; false, said on stderr after "program: ", when it cannot be opened. Without
// it, write_calendar gives an empty text and read_calendar reads nothing.
bool calendar_module_ready(const char* program);

// One VCALENDAR with the items, CR LF and folded lines as RFC 5545 wants; each DTSTAMP is the
// item's stamp.
std::string write_calendar(std::span<const CalendarItem> items);

// The events and to-dos of every calendar in text, in their order; false when the text holds
// no calendar. Items without a start (or a due date) are counted in undated; those whose start
// is no time of day or in an unknown zone are left out and named in problems.
bool read_calendar(std::string_view text, std::vector<CalendarItem>& items, int& undated,
                   std::vector<CalendarProblem>& problems);

// "zkmanag: name: line 12: DTSTART hour 25 ..." on stderr, one line each.
void tell_calendar_problems(const std::string& name, const std::vector<CalendarProblem>& problems);
