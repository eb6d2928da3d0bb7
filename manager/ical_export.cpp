#include "ical_export.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "calendar.h"
#include "calendar_texts.h"
#include "exchange_files.h"
#include "export_stamps.h"
#include "schedule_originals.h"
#include "store.h"
#include "utf8_text.h"

namespace {

// Runs write with the stamped items of the schedule files that it makes and the items that
// go back as another program gave them; the exit status.
template <typename Write>
int with_items(Write write) {
    load_schedule_files();
    // An export without a file that could not be read, or of the first lines of one, would
    // drop the other items' files from a folder.
    const bool unusable = tell_unusable_files();
    if (unusable) std::fprintf(stderr, "zkmanag: nothing is exported\n");
    bool written = false;
    if (!unusable && !tell_files_held_in_part("nothing is exported")) {
        ExportStamps stamps(kStampsName);
        ScheduleItems sourced = sourced_schedule_items();
        const ScheduleOriginals::Exported exported =
            ScheduleOriginals().exported(sourced.items, stamps);
        std::vector<CalendarItem> items;
        for (const int made : exported.made) {
            CalendarItem& item = sourced.items[static_cast<std::size_t>(made)].item;
            stamp_item(item, stamps);
            items.push_back(std::move(item));
        }
        written = write(items, exported) && sourced.refused == 0;
        keep_stamps(stamps, true);
    }
    release_images();
    return unusable || !written ? 1 : 0;
}

}  // namespace

// Keyed by what the item's file is written from, so that any change to it takes a new stamp.
void stamp_item(CalendarItem& item, ExportStamps& stamps) {
    char fields[96];
    std::snprintf(fields, sizeof fields, "%d %d-%d-%d %d %d %d\n", item.todo, item.date.year,
                  item.date.month, item.date.day, item.minute, static_cast<int>(item.repeat),
                  item.repeat_day);
    item.stamp = stamps.stamp(content_hash(fields + item.uid + "\n" + item.summary));
}

void keep_stamps(ExportStamps& stamps, bool forget_unused) {
    std::string reason;
    if (!stamps.save(forget_unused, reason))
        std::fprintf(stderr,
                     "zkmanag: cannot keep the export times in %s; the next export writes every "
                     "item's file again\n",
                     reason.c_str());
}

int export_ics(const char* path) {
    if (!calendar_module_ready("zkmanag")) return 1;
    return with_items(
        [&](const std::vector<CalendarItem>& items, const ScheduleOriginals::Exported& exported) {
            std::vector<std::string> texts;
            for (const GoingBack& original : exported.originals) texts.push_back(original.text);
            return write_export("zkmanag", path, joined_calendar(write_calendar(items), texts));
        });
}

int export_vdir(const char* folder) {
    if (!calendar_module_ready("zkmanag")) return 1;
    return with_items(
        [&](const std::vector<CalendarItem>& items, const ScheduleOriginals::Exported& exported) {
            std::vector<ExportItem> files;
            for (const GoingBack& original : exported.originals)
                files.push_back({original.uid, original.text});
            for (const CalendarItem& item : items)
                files.push_back({item.uid, write_calendar({&item, 1})});
            return write_vdir("zkmanag", folder, files, ".ics", exported.gone);
        });
}
