// The items of a synced folder that are no one line here (a series laid out on its days, an
// event of several days, a weekly event on several weekdays, a yearly event) kept in step with
// the lines laid out of them: each file's lines are known in the originals store (its folder,
// its name and the file as the last sync left it). A file new there is laid out here; one
// changed there is laid out anew; one removed there takes its lines with it. Lines edited here
// go back into the file as its overrides and EXDATEs, the days that came into the window are
// added, and a series imported here goes to the folder whole. Changed on both sides, the
// folder's file wins and the lines edited here stay as entries of their own, which the next
// sync sends as items.
#pragma once

#include "exchange_files.h"
#include "ical_format.h"

struct SeriesOutcome {
    SyncCounts counts;
    int left_in_event_file = 0;  // yearly events removed there, whose lines stay here
    bool failed = false;         // said on stderr
};

// True when the read file is no one line here but its item is placed (not only skipped).
bool carried_as_series(const CalendarRead& read);

// With the schedule files loaded; saves them when it changed them. status_path: the sync's
// status, whose files are one line each and need no reading here.
SeriesOutcome sync_series(const char* folder, const std::string& status_path);
