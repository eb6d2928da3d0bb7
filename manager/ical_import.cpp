#include "ical_import.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "entry.h"
#include "exchange_files.h"
#include "ical_export.h"
#include "ical_format.h"
#include "store.h"
#include "utf8_text.h"

namespace {

// Room for a calendar of as many items as the images hold, a few hundred bytes each.
constexpr std::size_t kReadLimit = std::size_t{512} << 20;

struct Counts : ImportCounts {
    int first_only = 0;  // repeating events taken on their first day
    int event_file = 0;  // events of an exported event file, left to that file
};

std::vector<CalendarItem> read_items(const char* path, Counts& counts) {
    std::vector<CalendarItem> items;
    read_import_files(
        "zkmanag", path, ".ics", kReadLimit, counts.unreadable,
        [&](const std::string& name, const std::string& bytes) {
            std::vector<CalendarProblem> problems;
            const bool read = read_calendar(bytes, items, counts.unreadable, problems);
            tell_calendar_problems(name, problems);
            counts.refused += static_cast<int>(problems.size());
            if (read) return;
            std::fprintf(stderr, "zkmanag: cannot read a calendar from %s\n", name.c_str());
            ++counts.unreadable;
        });
    return items;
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

void add_item(const CalendarItem& item, Counts& counts) {
    PlacedLine placed;
    const Placing placing = place_item(item, placed);
    if (placing == Placing::kEventFile) {
        ++counts.event_file;
    } else if (placing == Placing::kRefused) {
        ++counts.refused;
    } else if (find_line_text(placed.image, placed.line) >= 0) {
        ++counts.present;
    } else if (!image_has_room(placed.image)) {
        ++counts.refused;
    } else {
        append_line(placed.image, placed.line);
        ++counts.added;
        counts.replaced += placed.replaced;
        counts.first_only += item.other_rule ? 1 : 0;
    }
}

bool refused_files() {
    bool any = false;
    for (int index : {kImageSchedule, kImagePersonalEvent, kImagePlan}) {
        if (!refused_image(index)) continue;
        const DataFile& file = store().files[index];
        std::fprintf(stderr, "zkmanag: cannot use %s: it %s\n", file.path.c_str(),
                     file.reason.c_str());
        any = true;
    }
    return any;
}

void tell(const Counts& c) {
    std::string notes;
    if (c.first_only > 0)
        notes += ", " + std::to_string(c.first_only) + " repeating events taken on their first day";
    tell_import("zkmanag", c, notes + left_to_event_file(c.event_file));
}

}  // namespace

Placing place_item(const CalendarItem& item, PlacedLine& placed) {
    if (from_event_file(item.uid)) return Placing::kEventFile;
    if (!valid_date(item.date)) return Placing::kRefused;
    const Placed p = place(item);
    placed.image = p.image;
    placed.replaced = 0;
    const std::string text = utf8_to_sjis(p.text, kNoShiftJis, placed.replaced);
    make_entry_line(p.key, p.separator, text.c_str(), placed.line);
    return Placing::kLine;
}

std::string left_to_event_file(int count) {
    return count > 0 ? ", " + std::to_string(count) + " events of an event file left to that file"
                     : "";
}

int import_ics(const char* path) {
    if (!calendar_module_ready("zkmanag")) return 1;
    Counts counts;
    const std::vector<CalendarItem> items = read_items(path, counts);
    load_schedule_files();
    bool saved = !refused_files() && !tell_files_held_in_part("nothing is imported");
    if (saved) {
        for (const CalendarItem& item : items) add_item(item, counts);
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
