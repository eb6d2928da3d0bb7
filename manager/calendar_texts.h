// A calendar file of many items as the files of its items, and files of items as one calendar,
// in the text itself: every line of an item stays as its file had it.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

// Each UID's calendar: the calendar's own properties, the time zones its components name,
// and every event and to-do of that UID (a series with its overrides). A calendar of one
// UID is its text unchanged.
std::map<std::string, std::string> item_calendars(std::string_view calendar);

// The calendar made by the organiser, with the components and the time zones of the item
// calendars added before its end; a time zone that two of them carry is written once.
std::string joined_calendar(const std::string& made, const std::vector<std::string>& items);
