#include "ical_import.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "entry.h"
#include "exchange_files.h"
#include "ical_export.h"
#include "ical_format.h"
#include "services.h"
#include "store.h"
#include "utf8_text.h"

namespace {

// Room for a calendar of as many items as the images hold, a few hundred bytes each.
constexpr std::size_t kReadLimit = std::size_t{512} << 20;

struct Counts : ImportCounts {
    std::set<std::string> event_file;  // UIDs of events of an exported event file, left to it
    Losses losses;
};

Date today() {
    Date d;
    date_get(d.year, d.month, d.day, d.weekday);
    return d;
}

CalendarRead read_items(const char* path, Counts& counts) {
    CalendarRead read;
    const Date day = today();
    read_import_files("zkmanag", path, ".ics", kReadLimit, counts.unreadable,
                      [&](const std::string& name, const std::string& bytes) {
                          read.problems.clear();
                          const bool whole = read_calendar(bytes, day, read);
                          tell_calendar_problems(name, read.problems);
                          counts.refused += static_cast<int>(read.problems.size());
                          if (whole) return;
                          std::fprintf(stderr, "zkmanag: cannot read a calendar from %s\n",
                                       name.c_str());
                          ++counts.unreadable;
                      });
    counts.unreadable += read.undated;
    return read;
}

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

// A line of the event file goes into its date order there; others into their sorted image.
bool present(const PlacedLine& placed) {
    return placed.image == kImageEvent
               ? event_file_has_line(placed.line)
               : find_line_text(placed.image,
                                reinterpret_cast<const uint8_t*>(placed.line.data())) >= 0;
}

bool add_line(const PlacedLine& placed) {
    if (placed.image == kImageEvent) return insert_event_line(placed.line);
    if (!image_has_room(placed.image)) return false;
    append_line(placed.image, reinterpret_cast<const uint8_t*>(placed.line.data()));
    return true;
}

void add_item(const CalendarItem& item, Counts& counts) {
    PlacedLine placed;
    const Placing placing = place_item(item, placed);
    if (placing == Placing::kEventFile) {
        counts.event_file.insert(item.uid);
    } else if (placing == Placing::kRefused) {
        ++counts.refused;
    } else if (placing == Placing::kSkipped) {
        // Counted from the read.
    } else if (present(placed)) {
        ++counts.present;
    } else if (!add_line(placed)) {
        ++counts.refused;
    } else {
        ++counts.added;
        counts.replaced += placed.replaced;
        counts.losses.cut += placed.cut ? 1 : 0;
    }
}

bool refused_files() {
    bool any = false;
    for (int index = 0; index < kImages; ++index) {
        if (!refused_image(index)) continue;
        const DataFile& file = store().files[index];
        std::fprintf(stderr, "zkmanag: cannot use %s: it %s\n", file.path.c_str(),
                     file.reason.c_str());
        any = true;
    }
    return any;
}

void tell(const Counts& c) {
    tell_import("zkmanag", c, told_losses(c.losses) + left_to_event_file(static_cast<int>(c.event_file.size())));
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

Losses losses_of(const CalendarRead& read) {
    Losses l;
    l.dropped = read.dropped;
    for (const CalendarItem& item : read.items) {
        l.cancelled += item.skip == Skip::kCancelled ? 1 : 0;
        l.completed += item.skip == Skip::kCompleted ? 1 : 0;
        l.outside += item.skip == Skip::kOutsideWindow ? 1 : 0;
    }
    return l;
}

std::string left_to_event_file(int count) {
    return count > 0 ? ", " + std::to_string(count) + " events of an event file left to that file"
                     : "";
}

int import_ics(const char* path) {
    if (!calendar_module_ready("zkmanag")) return 1;
    Counts counts;
    const CalendarRead read = read_items(path, counts);
    counts.losses = losses_of(read);
    load_schedule_files();
    bool saved = !refused_files() && !tell_files_held_in_part("nothing is imported");
    if (saved) {
        for (const CalendarItem& item : read.items) add_item(item, counts);
        std::string failure;
        saved = save_schedule_files_from_shell(failure);
        if (!saved) {
            std::fprintf(stderr, "zkmanag: cannot save %s\n", failure.c_str());
            // Nothing reached a file.
            counts.added = counts.replaced = 0;
        }
    }
    release_images();
    tell(counts);
    return saved && counts.refused == 0 && counts.unreadable == 0 ? 0 : 1;
}
