#include "ical_import.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "calendar_texts.h"
#include "entry.h"
#include "exchange_files.h"
#include "ical_export.h"
#include "ical_format.h"
#include "schedule_originals.h"
#include "schedule_units.h"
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

// texts gets each item's calendar, as the file gave it.
CalendarRead read_items(const char* path, Counts& counts,
                        std::map<std::string, std::string>& texts) {
    CalendarRead read;
    const Date day = today();
    read_import_files(
        "zkmanag", path, ".ics", kReadLimit, counts.unreadable,
        [&](const std::string& name, const std::string& bytes) {
            read.problems.clear();
            const std::size_t before = read.items.size();
            const bool whole = read_calendar(bytes, day, read);
            tell_calendar_problems(name, read.problems);
            counts.refused += static_cast<int>(read.problems.size());
            if (whole) {
                // An export of the organiser's own needs no originals.
                if (std::all_of(read.items.begin() + before, read.items.end(),
                                [](const CalendarItem& item) { return made_by_export(item.uid); }))
                    return;
                for (auto& [uid, text] : item_calendars(bytes)) texts[uid] = std::move(text);
                return;
            }
            std::fprintf(stderr, "zkmanag: cannot read a calendar from %s\n", name.c_str());
            ++counts.unreadable;
        });
    counts.unreadable += read.undated;
    return read;
}

// The lines the items of each UID became, for the originals kept of them.
struct Became {
    int image = -1;
    std::vector<OriginalUnit> units;
};

void add_item(const CalendarItem& item, Counts& counts, std::map<std::string, Became>& became) {
    PlacedLine placed;
    const Placing placing = place_item(item, placed);
    if (placing == Placing::kEventFile) {
        counts.event_file.insert(item.uid);
        return;
    }
    if (placing == Placing::kRefused) {
        ++counts.refused;
        return;
    }
    if (placing == Placing::kSkipped) return;  // counted from the read
    if (placed_line_present(placed)) {
        ++counts.present;
    } else if (!add_placed_line(placed)) {
        ++counts.refused;
        return;
    } else {
        ++counts.added;
        counts.replaced += placed.replaced;
        counts.losses.cut += placed.cut ? 1 : 0;
    }
    if (made_by_export(item.uid)) return;
    Became& b = became[item.uid];
    // An item whose days went into two files is no one item here.
    if (b.image >= 0 && b.image != placed.image) b.image = kImages;
    if (b.image < 0) b.image = placed.image;
    const std::string unit = unit_of_placed(placed.image, placed.line);
    b.units.push_back({content_hash(unit), content_hash(unit_key(unit)), occurrence_of(item)});
}

// Each item with a UID from elsewhere keeps its calendar as it came, so that an export gives back
// what the schedule cannot hold; the originals of items no longer here are forgotten.
bool keep_originals(const std::map<std::string, Became>& became,
                    const std::map<std::string, std::string>& texts) {
    ScheduleOriginals originals;
    if (texts.empty() && originals.all().empty()) return true;
    for (const auto& [uid, b] : became) {
        const auto text = texts.find(uid);
        if (uid.empty() || made_by_export(uid) || b.image >= kImages || text == texts.end())
            continue;
        originals.keep(uid, b.image, b.units, text->second);
    }
    std::string reason;
    if (originals.save(sourced_schedule_items(false).items, reason)) return true;
    std::fprintf(stderr,
                 "zkmanag: cannot keep the imported items as they came in %s; an export gives "
                 "them as the schedule holds them\n",
                 reason.c_str());
    return false;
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
    tell_import("zkmanag", c,
                told_losses(c.losses) + left_to_event_file(static_cast<int>(c.event_file.size())));
}

}  // namespace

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
    std::map<std::string, std::string> texts;
    const CalendarRead read = read_items(path, counts, texts);
    counts.losses = losses_of(read);
    load_schedule_files();
    bool saved = !refused_files() && !tell_files_held_in_part("nothing is imported");
    bool kept = true;
    if (saved) {
        std::map<std::string, Became> became;
        for (const CalendarItem& item : read.items) add_item(item, counts, became);
        std::string failure;
        saved = save_schedule_files_from_shell(failure);
        if (!saved) {
            std::fprintf(stderr, "zkmanag: cannot save %s\n", failure.c_str());
            // Nothing reached a file.
            counts.added = counts.replaced = 0;
        } else {
            kept = keep_originals(became, texts);
        }
    }
    release_images();
    tell(counts);
    return saved && kept && counts.refused == 0 && counts.unreadable == 0 ? 0 : 1;
}
