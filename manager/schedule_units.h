// A line of a schedule file as one unit of bytes, as the sync and the originals of imported
// items know it: the image's digit and the line's 78 text bytes (for the event file, its key
// and text), with the key an edit in the views leaves as it was.
#pragma once

#include <string>
#include <string_view>

#include "ical_format.h"
#include "ical_patch.h"

std::string schedule_unit(int image, std::string_view text);
int unit_image(const std::string& unit);
// The unit's file and key ("2026/12/05", "MON", "M/25", "2026/12", "12/24").
std::string unit_key(const std::string& unit);

// The unit an import makes of item; empty when it makes none. replaced and cut as PlacedLine's.
std::string placed_unit(const CalendarItem& item, int& replaced, bool& cut);

// The edit that turned was, an item of another program's file, into now, the item a line here
// holds, whose unit is now_unit: the line's text is the summary, after the start's time of day
// for a timed event, and that time moves the event, keeping its length. A summary the line
// holds as it was (cut, or with characters Shift-JIS has not) is no change.
EventChange change_of(const CalendarItem& was, const CalendarItem& now, const std::string& now_unit,
                      const std::string& stamp);
