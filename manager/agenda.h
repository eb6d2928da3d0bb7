// The agenda on standard output: the entries of a run of days as Today mode lists them, in
// UTF-8, for a script, a mail from cron or a status bar.
#pragma once

#include "calendar.h"

struct AgendaRange {
    Date start;  // year 0: today
    int days = 7;
};

// "YYYY-MM-DD" as a date that exists; false otherwise (range unchanged).
bool parse_agenda_start(const char* text, AgendaRange& range);

// Reads the schedule files (never writes them) and prints on standard output, for each day of
// the range that has entries or is a holiday, its date, weekday (in Japanese under a ja_JP
// locale), holiday name and entries, ordered by their first time of day; files that cannot
// be used are named on stderr. The exit status: 0, or 1 when a file could not be used or the
// agenda could not be written.
int print_agenda(const AgendaRange& range);
