// The items of the schedule files in the terms of other calendar programs: personal schedules,
// monthly and weekly personal events, the yearly events of the event file and the plans, each
// with the line it was made of.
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
    int refused = 0;  // lines whose key names no day of the calendar
};

// The items of the loaded schedule files: personal schedules, monthly and weekly personal
// events, the yearly events of the event file and the plans; each UID comes from the item's
// text, so an unchanged item keeps its UID from one export to the next.
// tell_refused: the lines refused are named on stderr.
ScheduleItems sourced_schedule_items(bool tell_refused = true);

// True for a UID an export of the schedule files gives: the item is the organiser's own, and
// an export makes it again from its line.
bool made_by_export(const std::string& uid);

// True for the UID an export gives an item of the event file: the user keeps that file, and an
// import leaves such items to it rather than copy them into the schedule.
bool from_event_file(const std::string& uid);
