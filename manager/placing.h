// Where an item of another program's calendar goes in the schedule files, and the line it
// becomes there.
#pragma once

#include <string>

#include "ical_format.h"
#include "store.h"

enum class Placing { kLine, kEventFile, kSkipped, kRefused };

struct PlacedLine {
    int image = kImageSchedule;
    std::string line;  // 80 bytes; for the event file, its bytes and CR LF
    int replaced = 0;  // characters that Shift-JIS cannot hold, written as 〓
    bool cut = false;  // the text was longer than the line holds
};

// The line an import writes for item, in the image it goes to; kEventFile for an item of an
// exported event file, which the import leaves to that file, kSkipped for an item marked so,
// and kRefused for a date the schedule cannot hold.
Placing place_item(const CalendarItem& item, PlacedLine& placed);

// Whether the loaded files hold the line already: the event file anywhere in its date order,
// the others in their sorted image.
bool placed_line_present(const PlacedLine& placed);
// Adds it; false when its file has no room.
bool add_placed_line(const PlacedLine& placed);
