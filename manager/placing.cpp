#include "placing.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "entry.h"
#include "exchange_files.h"
#include "schedule_items.h"
#include "utf8_text.h"

namespace {

struct Placed {
    int image;
    char key[kKeySize];
    const char* separator;
    std::string text;  // UTF-8
};

Placed place(const CalendarItem& item) {
    Placed p{kImageSchedule, {}, " ", item.summary};
    if (item.todo) {
        p.image = kImagePlan;
        p.separator = "";
        format_plan_key(p.key, sizeof p.key, item.date.year, item.date.month);
    } else if (item.repeat == Repeat::kMonthly) {
        p.image = kImagePersonalEvent;
        format_monthly_key(p.key, sizeof p.key, item.repeat_day);
    } else if (item.repeat == Repeat::kWeekly) {
        p.image = kImagePersonalEvent;
        format_weekly_key(p.key, sizeof p.key, item.repeat_day);
    } else if (item.repeat == Repeat::kYearly) {
        p.image = kImageEvent;
        std::snprintf(p.key, sizeof p.key, "%02d/%02d", item.date.month, item.date.day);
    } else {
        format_day_key(p.key, sizeof p.key, item.date.year, item.date.month, item.date.day);
    }
    if (item.minute >= 0 && !item.todo) {
        char time[16];
        std::snprintf(time, sizeof time, "%02d:%02d ", item.minute / 60, item.minute % 60);
        p.text = time + p.text;
    }
    // A line holds no line breaks or other controls.
    std::replace_if(
        p.text.begin(), p.text.end(),
        [](char c) { return static_cast<unsigned char>(c) < 0x20 && c != '\t'; }, ' ');
    return p;
}

bool valid_date(const Date& d) {
    return d.year >= kFirstYear && d.year <= kLastYear && d.month >= 1 && d.month <= 12 &&
           d.day >= 1 && d.day <= month_length(d.year, d.month);
}

}  // namespace

Placing place_item(const CalendarItem& item, PlacedLine& placed) {
    if (item.skip != Skip::kNone) return Placing::kSkipped;
    if (from_event_file(item.uid)) return Placing::kEventFile;
    if (!valid_date(item.date)) return Placing::kRefused;
    const Placed p = place(item);
    placed.image = p.image;
    placed.replaced = 0;
    const std::string text = utf8_to_sjis(p.text, kNoShiftJis, placed.replaced);
    if (p.image == kImageEvent) {
        placed.line = std::string(p.key) + p.separator + text + "\r\n";
        placed.cut = false;
        return Placing::kLine;
    }
    uint8_t line[kLineSize];
    make_entry_line(p.key, p.separator, text.c_str(), line);
    placed.line.assign(reinterpret_cast<const char*>(line), kLineSize);
    placed.cut = std::strlen(p.key) + std::strlen(p.separator) + text.size() > kLineText;
    return Placing::kLine;
}

// A line of the event file goes into its date order there; others into their sorted image.
bool placed_line_present(const PlacedLine& placed) {
    return placed.image == kImageEvent
               ? event_file_has_line(placed.line)
               : find_line_text(placed.image,
                                reinterpret_cast<const uint8_t*>(placed.line.data())) >= 0;
}

bool add_placed_line(const PlacedLine& placed) {
    if (placed.image == kImageEvent) return insert_event_line(placed.line);
    if (!image_has_room(placed.image)) return false;
    append_line(placed.image, reinterpret_cast<const uint8_t*>(placed.line.data()));
    return true;
}

