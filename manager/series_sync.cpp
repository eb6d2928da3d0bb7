/*
 * Brings one folder's calendar files and the schedule lines laid out of them into step, using the
 * originals store's record of the last sync as the common base. A pass first reads the folder into
 * a map by UID and takes the edits made here, then compares file, record and edits for each
 * series. Lines are changed in the loaded images at once, while file texts are staged and new
 * records queued. The closing step saves the schedule files, commits the folder and stores the
 * records, in that order, so a failure leaves the old records as the base for the next run.
 */
#include "series_sync.h"

#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "export_stamps.h"
#include "files.h"
#include "ical_export.h"
#include "item_files.h"
#include "placing.h"
#include "schedule_originals.h"
#include "schedule_units.h"
#include "services.h"
#include "store.h"
#include "sync_status.h"

namespace {

constexpr char kProgram[] = "zkmanag";
constexpr char kExtension[] = ".ics";
// 16 × 1,048,576 = 16,777,216 bytes, the limit handed to each read of an item file.
constexpr std::size_t kItemReadLimit = std::size_t{16} << 20;

Date today() {
    Date d;
    date_get(d.year, d.month, d.day, d.weekday);
    return d;
}

struct SeriesFile {
    std::string name, bytes;
};

// A line ready to be added, paired with the hashes by which the record recognises it in a later
// sync.
struct Laid {
    PlacedLine placed;
    OriginalUnit unit;
};

// The lines the items of uid in text make here.
std::vector<Laid> layout(const std::string& text, const std::string& uid) {
    std::vector<Laid> laid;
    CalendarRead read;
    if (!read_calendar(text, today(), read)) return laid;
    for (const CalendarItem& item : read.items) {
        PlacedLine placed;
        // Items of another UID in the same text are passed over, as are those that make no line.
        // An unreadable text and one with nothing to place both give an empty layout.
        if (item.uid != uid || place_item(item, placed) != Placing::kLine) continue;
        // The unit must be built before placed is moved into the list, since its image and line
        // are read here.
        const std::string unit = unit_of_placed(placed.image, placed.line);
        laid.push_back({std::move(placed),
                        {content_hash(unit), content_hash(unit_key(unit)), occurrence_of(item)}});
    }
    return laid;
}

class SeriesPass {
  public:
    // folder_ is the absolute path because it is compared with the folder kept in the records;
    // shown_ keeps the caller's spelling for messages. shown_ and out_ are not copied, so both
    // must outlive the pass.
    SeriesPass(const char* shown, const std::string& status_path, SeriesOutcome& out)
        : shown_(shown), folder_(absolute_path(shown)), status_path_(status_path), out_(out) {}

    void run() {
        std::string reason;
        if (!files_.open(folder_, reason)) {
            std::fprintf(stderr, "%s: cannot open the folder %s: %s\n", kProgram, shown_,
                         reason.c_str());
            out_.failed = true;
            return;
        }
        read_folder();
        if (there_.empty() && originals_.all().empty()) return;
        ExportStamps stamps(kStampsName);
        // Taken before any line is touched: back_ and gone_ have to describe the edits made here,
        // not the lines this pass adds or deletes.
        const ScheduleOriginals::Exported exported =
            originals_.exported(sourced_schedule_items(false).items, stamps);
        for (const GoingBack& back : exported.originals) back_[back.uid] = back.text;
        gone_.insert(exported.gone.begin(), exported.gone.end());
        for (const auto& [uid, file] : there_) sync_file(uid, file);
        take_removed_there();
        send_imported_series();
        finish();
    }

  private:
    // The files the sync's status pairs with one line are passed over unread, and a series
    // as the last sync left it is known by its bytes, so that a sync that changes nothing
    // parses nothing.
    void read_folder() {
        std::vector<SyncRecord> status;
        read_sync_status(status_path_, folder_, status);
        std::unordered_set<std::string> paired;
        for (const SyncRecord& record : status) paired.insert(record.name);
        std::map<std::string, const OriginalItem*> synced;
        for (const auto& [image, record] : originals_.all())
            if (record->folder == folder_) synced[record->name] = record;
        for (const std::string& name : files_.names(kExtension)) {
            // Noted before the paired files are skipped, so that send_imported_series also sees
            // their names as taken.
            names_.insert(name);
            if (paired.contains(name)) continue;
            const std::optional<std::string> bytes = files_.read(name, kItemReadLimit);
            if (!bytes) continue;
            // The name alone is not enough: the bytes must equal the recorded text, otherwise the
            // file is parsed like a new one. On a match the UID comes from the record.
            if (const auto known = synced.find(name);
                known != synced.end() && known->second->text == *bytes) {
                there_[known->second->uid] = {name, *bytes};
                continue;
            }
            CalendarRead read;
            if (!read_calendar(*bytes, today(), read) || !carried_as_series(read)) continue;
            there_[read.items.front().uid] = {name, *bytes};
        }
    }

    // A record of another folder, or of an import, stands for no file of this one.
    const OriginalItem* record_of(const std::string& uid, int& image) const {
        // A record with an empty folder is accepted as well as one of this folder. For a record of
        // another folder the result is null, and sync_file then lays the file out as new.
        const OriginalItem* record = originals_.find(uid, image);
        return record && (record->folder.empty() || record->folder == folder_) ? record : nullptr;
    }

    void sync_file(const std::string& uid, const SeriesFile& file) {
        int image = 0;
        const OriginalItem* record = record_of(uid, image);
        if (record == nullptr) {
            if (add_lines(uid, file.bytes, nullptr)) ++out_.counts.added_here;
            return;
        }
        const auto back = back_.find(uid);
        // Three texts decide the case: the file's, the record's and the one with the edits made
        // here. With record A, file A and back C, C is staged for the folder; with file B instead,
        // B is laid out and the lines behind C stay.
        const bool edited_here = back != back_.end() && back->second != record->text;
        if (file.bytes != record->text) {
            // Changed there: its lines as it had them go and the file is laid out anew; lines
            // edited here meanwhile stay as entries of their own.
            if (edited_here) ++out_.counts.kept_twice;
            remove_unchanged_lines(image, *record);
            add_lines(uid, file.bytes, nullptr);
            ++out_.counts.changed_here;
            return;
        }
        // Reached only when the file still equals its record, so a series changed in the folder is
        // laid out again even if its UID is in gone_.
        if (gone_.contains(uid)) {
            std::string reason;
            if (files_.remove(file.name, reason)) {
                originals_.forget(image, uid);
                ++out_.counts.removed_there;
            } else {
                tell_unwritten(file.name, reason);
            }
            return;
        }
        std::string text = record->text;
        if (edited_here) {
            text = back->second;
            // When staging fails, no record is queued, so the edits still differ from the old
            // record at the next sync.
            if (!stage(file.name, text)) return;
            ++out_.counts.changed_there;
        }
        // The days that came into the window since; a day removed here is not one of them.
        std::unordered_set<std::string> known;
        // If the record holds units 1, 2 and 3, the line of 2 was deleted here and the layout now
        // gives 1 to 4, only 4 can be added. Without this set, 2 would come back.
        for (const OriginalUnit& unit : record->units) known.insert(unit.unit_hash);
        add_lines(uid, text, &known);
    }

    // Lays out text; known: lines the record knows are not added again. Keeps the record of
    // every line laid out; true when a line was added.
    bool add_lines(const std::string& uid, const std::string& text,
                   const std::unordered_set<std::string>* known) {
        const std::vector<Laid> laid = layout(text, uid);
        if (laid.empty()) return false;
        std::vector<OriginalUnit> units;
        bool added = false;
        for (const Laid& line : laid) {
            // Stored before the tests below, so the new record covers the whole layout, including
            // lines already present or deleted here; that is what keeps a deleted day known next
            // time.
            units.push_back(line.unit);
            if ((known && known->contains(line.unit.unit_hash)) || placed_line_present(line.placed))
                continue;
            if (!add_placed_line(line.placed)) {
                ++out_.counts.refused;
                continue;
            }
            added = changed_ = true;
            out_.counts.replaced += line.placed.replaced;
        }
        // Only queued: the store keeps its old record until finish has written the schedule files
        // and the folder.
        keeps_.push_back({uid, laid.front().placed.image, std::move(units), text, name_for(uid)});
        return added;
    }

    void remove_unchanged_lines(int image, const OriginalItem& record) {
        if (image == kImageEvent) {
            ++out_.left_in_event_file;
            return;
        }
        std::unordered_set<std::string> hashes;
        for (const OriginalUnit& unit : record.units) hashes.insert(unit.unit_hash);
        // The lines as the pass found them: one it removed is not found again.
        if (!sourced_) sourced_ = sourced_schedule_items(false).items;
        for (const SourcedItem& line : *sourced_) {
            // An edited line hashes differently from the unit recorded for it, so it does not
            // match and stays.
            if (line.image != image ||
                !hashes.contains(content_hash(schedule_unit(image, line.content))))
                continue;
            // The offset is looked up again for each line, because deleting one moves those after
            // it in the image.
            const int offset =
                find_line_text(image, reinterpret_cast<const uint8_t*>(line.content.data()));
            if (offset < 0) continue;
            delete_line(image, offset);
            changed_ = true;
        }
    }

    // Records of this folder whose file is gone or holds no series any longer.
    void take_removed_there() {
        std::vector<std::pair<int, OriginalItem>> removed;
        for (const auto& [image, record] : originals_.all())
            if (record->folder == folder_ && !there_.contains(record->uid))
                removed.emplace_back(image, *record);
        // Works on copies, since forgetting a record changes the store the first loop read from.
        for (const auto& [image, record] : removed) {
            remove_unchanged_lines(image, record);
            originals_.forget(image, record.uid);
            ++out_.counts.removed_here;
        }
    }

    void send_imported_series() {
        std::vector<std::pair<int, OriginalItem>> sent;
        // An empty folder marks a series that was imported and has not been tied to a folder. Once
        // sent, its queued record carries this folder, so later syncs treat it like the others.
        for (const auto& [image, record] : originals_.all())
            if (record->folder.empty() && is_series_original(*record, image) &&
                !there_.contains(record->uid) && !gone_.contains(record->uid) &&
                back_.contains(record->uid))
                sent.emplace_back(image, *record);
        for (const auto& [image, record] : sent) {
            const std::string name = item_file_name(record.uid, kExtension);
            // A file of that name that is no series is the plan's.
            if (names_.contains(name) || !stage(name, back_[record.uid])) continue;
            names_given_[record.uid] = name;
            add_lines(record.uid, back_[record.uid], nullptr);
            ++out_.counts.added_there;
        }
    }

    std::string name_for(const std::string& uid) const {
        // A file found in the folder keeps its own name, whatever it is; the name derived from the
        // UID serves only when no other is known.
        if (const auto it = there_.find(uid); it != there_.end()) return it->second.name;
        if (const auto it = names_given_.find(uid); it != names_given_.end()) return it->second;
        return item_file_name(uid, kExtension);
    }

    bool stage(const std::string& name, const std::string& text) {
        std::string reason;
        if (files_.stage(name, text, reason)) return true;
        tell_unwritten(name, reason);
        return false;
    }

    void tell_unwritten(const std::string& name, const std::string& reason) {
        std::fprintf(stderr, "%s: cannot write %s/%s: %s\n", kProgram, shown_, name.c_str(),
                     reason.c_str());
        // The pass goes on after this, but finish then leaves the records unsaved.
        out_.failed = true;
    }

    // The data files first: without them saved, the folder and the records stay as they were.
    void finish() {
        std::string failure;
        if (changed_ && !save_schedule_files_from_shell(failure)) {
            std::fprintf(stderr, "%s: cannot save %s\n", kProgram, failure.c_str());
            out_.failed = true;
            // The counts are cleared because the changes they describe were not saved; returning
            // here also keeps the staged files from being committed.
            out_.counts = {};
            return;
        }
        for (const ItemFiles::Failed& failed : files_.commit())
            tell_unwritten(failed.name, failed.reason);
        // Also true for a failure from an earlier step, in which case the other staged files have
        // been committed but no record is updated.
        if (out_.failed) return;
        for (Keep& keep : keeps_) {
            int image = 0;
            // A new layout may fall in another image than the recorded one; the old record is
            // dropped so that the UID is not kept under both.
            if (originals_.find(keep.uid, image) && image != keep.image)
                originals_.forget(image, keep.uid);
            originals_.keep(keep.uid, keep.image, std::move(keep.units), keep.text, folder_,
                            keep.name);
        }
        // The lines are read afresh, as the pass may have added or deleted some since the earlier
        // reading.
        if (!originals_.save(sourced_schedule_items(false).items, failure)) {
            std::fprintf(stderr, "%s: cannot keep what the folder's series are: %s\n", kProgram,
                         failure.c_str());
            out_.failed = true;
        }
    }

    struct Keep {
        std::string uid;
        int image;
        std::vector<OriginalUnit> units;
        std::string text, name;
    };

    const char* shown_;
    std::string folder_, status_path_;
    SeriesOutcome& out_;
    ItemFiles files_;
    ScheduleOriginals originals_;
    std::map<std::string, SeriesFile> there_;  // by UID
    std::set<std::string> names_;              // every item file of the folder
    std::map<std::string, std::string> back_;  // by UID: the text with the edits made here
    std::set<std::string> gone_;
    std::map<std::string, std::string> names_given_;
    std::vector<Keep> keeps_;
    std::optional<std::vector<SourcedItem>> sourced_;  // read at the first removal
    bool changed_ = false;
};

}  // namespace

bool carried_as_series(const CalendarRead& read) {
    if (read.items.empty() || from_event_file(read.items.front().uid)) return false;
    bool placed = false;
    // One placed item is enough. Two items that are both skipped give false, a single yearly one
    // that is placed gives true, and a single plain one gives false.
    for (const CalendarItem& item : read.items) placed = placed || item.skip == Skip::kNone;
    const CalendarItem& first = read.items.front();
    return placed && (read.items.size() > 1 || first.occurrence || first.repeat == Repeat::kYearly);
}

SeriesOutcome sync_series(const char* folder, const std::string& status_path) {
    SeriesOutcome out;
    SeriesPass(folder, status_path, out).run();
    return out;
}
