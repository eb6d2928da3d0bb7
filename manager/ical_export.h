// The schedule as iCalendar for other calendar programs: one file, or a vdir (one file per
// item, named by its UID) as khal and vdirsyncer keep them. Nothing is written to the
// schedule files.
#pragma once

#include <string>
#include <vector>

#include "ical_format.h"

// An item with what it was made of: the image and the 78 text bytes of its line; for the event
// file, its key and text ("12/24 Xmas eve").
struct SourcedItem {
    CalendarItem item;
    int image;
    std::string content;
};
struct ScheduleItems {
    std::vector<SourcedItem> items;
    int refused = 0;  // lines whose key names no day of the calendar, named on stderr
};

// The items of the loaded schedule files: personal schedules, monthly and weekly personal
// events, the yearly events of the event file and the plans; each UID comes from the item's
// text, so an unchanged item keeps its UID from one export to the next.
ScheduleItems sourced_schedule_items();

// True for the UID an export gives an item of the event file: the user keeps that file, and an
// import leaves such items to it rather than copy them into the schedule.
bool from_event_file(const std::string& uid);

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
