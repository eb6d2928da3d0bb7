// A unit is a line of a schedule file: the image's digit and the line's 78 text bytes (for the
// event file, its key and text).
#include "vdir_sync.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "exchange_files.h"
#include "export_stamps.h"
#include "ical_export.h"
#include "ical_format.h"
#include "ical_import.h"
#include "ical_patch.h"
#include "old_data.h"
#include "schedule_originals.h"
#include "schedule_units.h"
#include "series_sync.h"
#include "services.h"
#include "store.h"
#include "sync_folder.h"

namespace {

constexpr char kProgram[] = "zkmanag";
constexpr char kStatusName[] = "ZKM_SYNC.DAT";

// An event of the event file is known there by its UID alone.
std::string event_match(const std::string& uid) {
    return "E" + uid;
}

// A file whose item is no one line here is known by its UID alone: a series, an event of
// several days, several weekdays or a yearly event is the series pass's (series_sync.h), a
// skipped item stays in the folder, never paired, written or removed.
std::string kept_there_match(const std::string& uid) {
    return "S" + uid;
}

bool one_line(const CalendarRead& read) {
    const CalendarItem& item = read.items.front();
    return read.items.size() == 1 && !item.occurrence && item.skip == Skip::kNone &&
           item.repeat != Repeat::kYearly;
}

class ScheduleSide : public SyncSide {
  public:
    // The lines of series are the series pass's; a line imported from another program's
    // calendar goes there as the item it came from, under its UID.
    ScheduleSide(ScheduleItems schedule, const char* folder)
        : refused_(schedule.refused), folder_(folder) {
        std::vector<const GoingBack*> owner(schedule.items.size(), nullptr);
        ScheduleOriginals::Exported exported;
        if (const ScheduleOriginals originals; !originals.all().empty()) {
            stamps_.emplace(kStampsName);
            exported = originals.exported(schedule.items, *stamps_);
        }
        for (const GoingBack& back : exported.originals)
            for (const int line : back.taken) owner[static_cast<std::size_t>(line)] = &back;
        for (std::size_t i = 0; i < schedule.items.size(); ++i) {
            if (owner[i] && is_series_original(*owner[i]->item, owner[i]->image)) continue;
            originals_.push_back(owner[i] ? owner[i]->text : "");
            items_.push_back(std::move(schedule.items[i]));
            const SourcedItem& sourced = items_.back();
            SyncUnit unit;
            unit.bytes = schedule_unit(sourced.image, sourced.content);
            unit.key = unit_key(unit.bytes);
            unit.uid = owner[i] ? owner[i]->uid : sourced.item.uid;
            unit.read_only = sourced.image == kImageEvent;
            int replaced = 0;
            bool cut = false;
            unit.match =
                unit.read_only ? event_match(unit.uid) : placed_unit(sourced.item, replaced, cut);
            units_.push_back(std::move(unit));
        }
    }

    const std::vector<SyncUnit>& units() const { return units_; }
    int refused() const { return refused_; }

    bool read_file(std::string_view bytes, SyncFile& file) override {
        CalendarRead read;
        const bool whole = read_calendar(bytes, today_, read);
        tell_calendar_problems(folder_ + "/" + file.name, read.problems);
        if (!whole || read.items.empty()) return false;
        const CalendarItem& item = read.items.front();
        file.uid = item.uid;
        if (from_event_file(item.uid)) {
            file.match = event_match(item.uid);
            return true;
        }
        if (!one_line(read)) {
            file.match = kept_there_match(item.uid);
            ++(carried_as_series(read) ? series_there_ : kept_there_);
            return true;
        }
        bool cut = false;
        file.unit = placed_unit(item, file.replaced, cut);
        file.match = file.unit;
        if (!file.unit.empty()) file.key = unit_key(file.unit);
        // Told for the files that come here.
        if (!file.unit.empty()) {
            Losses& l = losses_[file.unit];
            l = losses_of(read);
            l.cut = cut ? 1 : 0;
        }
        return true;
    }

    // The files of skipped items left in the folder, and those of series.
    int kept_there() const { return kept_there_; }
    int series_there() const { return series_there_; }
    // What the units that came here lost.
    const Losses& losses() const { return added_losses_; }

    std::string file_text(int unit, const std::string& uid) override {
        if (!originals_[unit].empty()) return originals_[unit];
        CalendarItem item = items_[unit].item;
        item.uid = uid;
        // A sync that writes nothing need not read the stamps.
        if (!stamps_) stamps_.emplace(kStampsName);
        stamp_item(item, *stamps_);
        return write_calendar({&item, 1});
    }

    void keep_stamps_written() {
        if (stamps_) keep_stamps(*stamps_, false);
    }

    // The entry's text is the event's summary, after the start's time of day for a timed
    // event: that time moves the event, keeping its length.
    std::optional<std::string> patched_text(int unit, std::string_view original) override {
        CalendarRead read;
        if (!read_calendar(original, today_, read) || read.items.empty()) return std::nullopt;
        const CalendarItem& was = read.items.front();
        return patch_event(original, was.uid,
                           change_of(was, items_[unit].item, units_[unit].bytes, utc_stamp()));
    }

    void remove_unit(int unit) override {
        const std::string& bytes = units_[unit].bytes;
        const int image = unit_image(bytes);
        const int offset =
            find_line_text(image, reinterpret_cast<const uint8_t*>(bytes.data() + 1));
        if (offset >= 0) delete_line(image, offset);
    }

    bool add_unit(const std::string& unit) override {
        const int image = unit_image(unit);
        if (!image_has_room(image)) return false;
        uint8_t line[kLineSize];
        std::memcpy(line, unit.data() + 1, kLineText);
        line[kLineText] = '\r';
        line[kLineText + 1] = '\n';
        append_line(image, line);
        if (const auto it = losses_.find(unit); it != losses_.end()) added_losses_.add(it->second);
        return true;
    }

    bool save(std::string& failure) override { return save_schedule_files_from_shell(failure); }

    std::unordered_set<std::string> archived_unit_hashes() override {
        std::unordered_set<std::string> hashes;
        for (const std::string& text : old_data_lines(file_image(kImageSchedule).path))
            hashes.insert(content_hash(schedule_unit(kImageSchedule, text)));
        return hashes;
    }

  private:
    std::vector<SourcedItem> items_;
    std::vector<std::string> originals_;  // by unit: the item it came from, with its edits
    int refused_;
    std::string folder_;  // as given, for the messages
    std::vector<SyncUnit> units_;
    Date today_ = [] {
        Date d;
        date_get(d.year, d.month, d.day, d.weekday);
        return d;
    }();
    int kept_there_ = 0, series_there_ = 0;
    std::map<std::string, Losses> losses_;
    Losses added_losses_;
    std::optional<ExportStamps> stamps_;
};

// Every schedule file known whole: an item missing from a file read in part would count as
// removed here.
bool files_usable() {
    if (tell_files_held_in_part("nothing is synced")) return false;
    bool usable = !tell_unusable_files();
    for (int index = 0; index < kImages; ++index) {
        if (file_image(index).buffer && (index == kImageEvent || store().writable[index])) continue;
        std::fprintf(stderr, "%s: cannot hold %s whole\n", kProgram,
                     file_image(index).path.c_str());
        usable = false;
    }
    if (!usable) std::fprintf(stderr, "%s: nothing is synced\n", kProgram);
    return usable;
}

}  // namespace

int sync_vdir(const char* folder, bool force_delete) {
    if (!calendar_module_ready(kProgram)) return 1;
    load_schedule_files();
    int status = 1;
    if (files_usable()) {
        ScheduleSide side(sourced_schedule_items(), folder);
        char status_path[kPathBufferSize];
        home_path(kStatusName, status_path, sizeof status_path);
        SyncOutcome outcome =
            sync_folder({kProgram, "the schedule files", ".ics", status_path, force_delete}, side,
                        side.units(), folder);
        side.keep_stamps_written();
        // The files kept there and the series are among those left.
        const int kept = std::min(side.kept_there(), outcome.left);
        const int left = std::max(0, outcome.left - kept - side.series_there());
        std::string notes = told_losses(side.losses()) + left_to_event_file(left);
        if (!outcome.failed) {
            const SeriesOutcome series = sync_series(folder, status_path);
            outcome.counts.add(series.counts);
            outcome.failed = series.failed;
            if (series.left_in_event_file > 0)
                notes += ", " + std::to_string(series.left_in_event_file) +
                         " yearly events removed there left in the event file";
        }
        if (kept > 0)
            notes += ", " + std::to_string(kept) +
                     " cancelled and completed items kept in the folder only";
        tell_sync(kProgram, outcome.counts, notes);
        status = outcome.failed || side.refused() > 0 ? 1 : 0;
    }
    release_images();
    return status;
}
