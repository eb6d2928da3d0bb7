// Calendars of other programs into the schedule files: events on their days, monthly and
// weekly events as personal events, yearly ones as lines of the event file, to-dos as plans. Saved
// through the data-file layer, so an import merges with a manager that has the files open.
#pragma once

#include <cstdint>
#include <string>

#include "exchange_files.h"
#include "ical_format.h"
#include "placing.h"
#include "store.h"

// ", N events of an event file left to that file" for a summary; empty for none.
std::string left_to_event_file(int count);

// What a calendar's items lose on their way in: the read's dropped properties, the skipped
// items and the texts cut (counted as they are placed).
Losses losses_of(const CalendarRead& read);

// path: an .ics file, or a folder whose .ics files are all read. Tells on stderr what was
// added, found present, changed or refused. The exit status: 0, or 1 when something was
// refused or a file could not be read or saved.
int import_ics(const char* path);
