// Old-data mode: at the end of a run the personal schedule entries older than a number of
// months move out of ZKM_SCHE.DAT to the end of its OLD file.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Old-data mode and its month count as SCH_DELETE sets them for the run.
void start_old_data_mode();

// The month-count dialog in the open confirmation box; 1 to keep old-data mode on, 0 off.
int run_mode_set();

// The end-of-run write: moves the entries before the cut-off to the OLD file, rewrites
// ZKM_SCHE.DAT from the first entry kept, then writes the personal events and plans when
// changed. The moved lines are on disk in the OLD file before ZKM_SCHE.DAT is replaced, and
// each file is replaced whole or not at all, so an entry is always in one file or both.
void write_with_old_data();

// The day key of the date months months back (the day kept even where the month lacks it).
void old_data_cutoff_key(int year, int month, int day, int months, char* out, std::size_t size);
// The schedule path with its extension made "OLD" ("." and "OLD" added when it has none);
// false when that does not fit in size bytes.
bool old_data_path(const char* schedule_path, char* out, std::size_t size);

// The 78-byte texts of the lines moved so far into the OLD file of the schedule file at path
// (none when there is no OLD file or it cannot be read).
std::vector<std::string> old_data_lines(const std::string& schedule_path);
