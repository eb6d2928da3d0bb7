// The schedule as iCalendar for other calendar programs: one file, or a vdir (one file per
// item, named by its UID) as khal and vdirsyncer keep them. Nothing is written to the
// schedule files.
#pragma once

#include <string>
#include <vector>

#include "ical_format.h"
#include "schedule_items.h"

// The DTSTAMP of an item: when its file, the stamp aside, was first written (kept in
// $XDG_STATE_HOME/zk), so that an unchanged item is written as the same bytes.
class ExportStamps;
constexpr char kStampsName[] = "zkmanag-stamps";
void stamp_item(CalendarItem& item, ExportStamps& stamps);
// Saves them; said on stderr when it cannot.
void keep_stamps(ExportStamps& stamps, bool forget_unused);

// path "-" is standard output. The exit status: 0, or 1 when a file could not be used or
// written.
int export_ics(const char* path);
int export_vdir(const char* folder);
