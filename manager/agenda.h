// The agenda on standard output: the entries of a run of days as Today mode lists them, in
// UTF-8, for a script, a mail from cron or a status bar.
#pragma once

#include <cstdio>

#include "calendar.h"

struct AgendaRange {
    Date start;  // year 0: today
    int days = 7;
};

// "YYYY-MM-DD" as a date that exists; false otherwise (range unchanged).
bool parse_agenda_start(const char* text, AgendaRange& range);

// Reads the schedule files (never writes them) and prints, for each day of the range that has
// entries or is a holiday, its date, weekday, holiday name and entries; files that cannot be
// used are named on stderr. The exit status: 0, or 1 when a file could not be used.
int print_agenda(const AgendaRange& range, std::FILE* out);
