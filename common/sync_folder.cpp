#include "sync_folder.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <string_view>
#include <unordered_map>

#include "host.h"
#include "item_folder.h"
#include "sync_status.h"

namespace {

// One item's file; the status, of millions of items, has a limit of its own.
constexpr std::size_t kItemReadLimit = 16 * 1024 * 1024;
constexpr std::size_t kStatusReadLimit = std::size_t{1} << 30;
// Removals of more than half of the items, and of more than this many, need --force-delete.
constexpr int kFewRemovals = 3;

bool ends_with(const std::string& name, const char* end) {
    const std::string tail = end;
    return name.size() >= tail.size() &&
           name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
}

// The folder's item files; links, folders and special files among them are refused unread
// and keep their names from being written.
std::vector<SyncFile> read_folder(const SyncSetup& setup, SyncSide& side,
                                  const host::ItemFolder& folder, const char* shown,
                                  const std::vector<SyncRecord>& status, SyncCounts& counts) {
    // A file as the last sync left it needs no reading: the plan keeps its record as it was.
    std::unordered_map<std::string_view, std::string_view> synced_hash;
    for (const SyncRecord& record : status) synced_hash.try_emplace(record.name, record.file_hash);
    std::vector<SyncFile> files;
    for (const host::ItemFolder::Entry& entry : folder.entries()) {
        if (!ends_with(entry.name, setup.extension)) continue;
        SyncFile file;
        file.name = entry.name;
        if (entry.kind != host::ItemFolder::Kind::kFile) {
            tell_not_an_item_file(setup.program, shown, entry.name,
                                  host::item_kind_text(entry.kind));
            ++counts.refused;
            files.push_back(std::move(file));
            continue;
        }
        const host::WholeRead read = folder.read(entry.name, kItemReadLimit);
        if (read.found == host::WholeRead::kRead && read.whole) {
            file.hash = content_hash(read.bytes);
            const auto synced = synced_hash.find(entry.name);
            file.readable = (synced != synced_hash.end() && synced->second == file.hash) ||
                            side.read_file(read.bytes, file);
        }
        if (!file.readable) {
            std::fprintf(stderr, "%s: %s/%s holds no item that can be read; it is left as it is\n",
                         setup.program, shown, entry.name.c_str());
            ++counts.unreadable;
        }
        files.push_back(std::move(file));
    }
    return files;
}

std::vector<SyncRecord> read_status(const SyncSetup& setup, const std::string& folder) {
    std::vector<SyncRecord> records;
    if (read_sync_status(setup.status_path, folder, records) == StatusRead::kDamaged)
        std::fprintf(stderr, "%s: %s cannot be read; the items are paired as at a first sync\n",
                     setup.program, setup.status_path.c_str());
    return records;
}

// A side that lost most of what was synced last has more likely gone astray (a server or a
// phone reset, a folder emptied by mistake, data files replaced) than been emptied by hand,
// so such a sync changes nothing without --force-delete.
bool removals_refused(const SyncSetup& setup, const char* shown, const SyncPlan& plan,
                      std::size_t files, std::size_t synced) {
    if (setup.force_delete || synced == 0) return false;
    const auto many = [&](int removals) {
        return removals > kFewRemovals && 2 * static_cast<std::size_t>(removals) > synced;
    };
    int archived = 0;
    for (const SyncPlan::RemoveThere& remove : plan.remove_there) archived += remove.archived;
    const int removed_there = plan.counts.removed_there - archived;
    std::string side;
    int removals = 0;
    if ((files == 0 && plan.counts.removed_here > 0) || many(plan.counts.removed_here)) {
        side = std::string(shown) + " holds";
        removals = plan.counts.removed_here;
    } else if (many(removed_there)) {
        side = std::string(setup.here) + " hold";
        removals = removed_there;
    } else {
        return false;
    }
    std::fprintf(stderr,
                 "%s: %s %zu of the %zu items synced last; nothing removed; --force-delete "
                 "removes them\n",
                 setup.program, side.c_str(), synced - static_cast<std::size_t>(removals), synced);
    return true;
}

void put_back(SyncPlan::Record& record) {
    record.now = record.before;
}

void count(SyncCounts& done, SyncPlan::Count what) {
    if (what) ++(done.*what);
}

// The data files' part; false when they could not be saved, and then nothing else is done.
bool change_here(const SyncSetup& setup, SyncSide& side, SyncPlan& plan, SyncCounts& done) {
    SyncCounts here;
    for (const SyncPlan::RemoveHere& remove : plan.remove_here) {
        side.remove_unit(remove.unit);
        count(here, remove.count);
    }
    bool changed = !plan.remove_here.empty();
    for (const SyncPlan::AddHere& add : plan.add_here) {
        if (side.add_unit(add.unit)) {
            changed = true;
            here.replaced += add.replaced;
            count(here, add.count);
        } else {
            ++done.refused;
            put_back(plan.records[add.record]);
        }
    }
    std::string failure;
    if (changed && !side.save(failure)) {
        std::fprintf(stderr, "%s: cannot save %s\n", setup.program, failure.c_str());
        return false;
    }
    done.added_here = here.added_here;
    done.changed_here = here.changed_here;
    done.removed_here = here.removed_here;
    done.replaced = here.replaced;
    return true;
}

void tell_unwritten(const SyncSetup& setup, const char* shown, const std::string& name,
                    const std::string& reason) {
    std::fprintf(stderr, "%s: cannot write %s/%s: %s\n", setup.program, shown, name.c_str(),
                 reason.c_str());
}

// An item that came from the folder goes back as its file there patched: a phone's alarms,
// places and numbers the program does not map stay. Written anew only when that file cannot
// be read or patched, and then said.
std::string text_to_write(const SyncSetup& setup, SyncSide& side, const host::ItemFolder& folder,
                          const char* shown, int unit, const SyncRecord& record) {
    const host::WholeRead original = folder.read(record.name, kItemReadLimit);
    if (original.found == host::WholeRead::kRead && original.whole) {
        if (std::optional<std::string> patched = side.patched_text(unit, original.bytes))
            return std::move(*patched);
    }
    if (original.found != host::WholeRead::kMissing)
        std::fprintf(stderr, "%s: %s/%s: written anew, its other properties are lost\n",
                     setup.program, shown, record.name.c_str());
    return side.file_text(unit, record.uid);
}

// The folder's part; false when a file could not be written or removed.
bool change_there(const SyncSetup& setup, SyncSide& side, host::ItemFolder& folder,
                  const char* shown, SyncPlan& plan, SyncCounts& done) {
    bool ok = true;
    std::string reason;
    std::vector<const SyncPlan::WriteThere*> staged;
    for (const SyncPlan::WriteThere& write : plan.write_there) {
        SyncPlan::Record& record = plan.records[write.record];
        const std::string text =
            record.before ? text_to_write(setup, side, folder, shown, write.unit, *record.now)
                          : side.file_text(write.unit, record.now->uid);
        if (folder.stage(record.now->name, text, reason)) {
            record.now->file_hash = content_hash(text);
            staged.push_back(&write);
        } else {
            tell_unwritten(setup, shown, record.now->name, reason);
            put_back(record);
            ok = false;
        }
    }
    for (const SyncPlan::RemoveThere& remove : plan.remove_there) {
        if (folder.remove(remove.name, reason)) {
            ++done.removed_there;
        } else {
            std::fprintf(stderr, "%s: cannot remove %s/%s: %s\n", setup.program, shown,
                         remove.name.c_str(), reason.c_str());
            put_back(plan.records[remove.record]);
            ok = false;
        }
    }
    std::set<std::string> unwritten;
    for (const host::ItemFolder::Failed& failed : folder.commit()) {
        tell_unwritten(setup, shown, failed.name, failed.reason);
        unwritten.insert(failed.name);
        ok = false;
    }
    for (const SyncPlan::WriteThere* write : staged) {
        SyncPlan::Record& record = plan.records[write->record];
        if (unwritten.contains(record.now->name))
            put_back(record);
        else
            count(done, write->count);
    }
    return ok;
}

bool write_status(const SyncSetup& setup, const std::string& folder, const SyncPlan& plan) {
    std::vector<SyncRecord> records;
    for (const SyncPlan::Record& record : plan.records)
        if (record.now) records.push_back(*record.now);
    std::sort(records.begin(), records.end(),
              [](const SyncRecord& a, const SyncRecord& b) { return a.name < b.name; });
    const std::string text = sync_status_text(folder, records);
    const host::WholeRead old = host::file_read_whole(setup.status_path.c_str(), kStatusReadLimit);
    if (old.found == host::WholeRead::kRead && old.bytes == text) return true;
    if (host::file_write_atomic(setup.status_path.c_str(), text.data(), text.size())) return true;
    std::fprintf(stderr, "%s: cannot write %s\n", setup.program, setup.status_path.c_str());
    return false;
}

}  // namespace

SyncOutcome sync_folder(const SyncSetup& setup, SyncSide& side, const std::vector<SyncUnit>& units,
                        const char* shown) {
    SyncOutcome outcome;
    outcome.failed = true;
    const std::string path = host::absolute_path(shown);
    host::ItemFolder folder;
    std::string reason;
    if (!folder.open(path, reason)) {
        std::fprintf(stderr, "%s: cannot open the folder %s: %s\n", setup.program, shown,
                     reason.c_str());
        return outcome;
    }
    SyncCounts found;
    const std::vector<SyncRecord> status = read_status(setup, path);
    const std::vector<SyncFile> files = read_folder(setup, side, folder, shown, status, found);
    SyncPlan plan = plan_sync(status, units, files, setup.extension, side.archived_unit_hashes());
    const std::size_t readable = static_cast<std::size_t>(
        std::count_if(files.begin(), files.end(), [](const SyncFile& f) { return f.readable; }));
    if (removals_refused(setup, shown, plan, readable, status.size())) return outcome;
    SyncCounts& done = outcome.counts;
    done.refused = plan.counts.refused + found.refused;
    done.unreadable = found.unreadable;
    outcome.left = plan.left;
    if (!change_here(setup, side, plan, done)) return outcome;
    // The status keeps what did reach the folder even when some of it did not.
    const bool written = change_there(setup, side, folder, shown, plan, done);
    const bool status_written = write_status(setup, path, plan);
    outcome.failed = !written || !status_written || done.unreadable > 0 || done.refused > 0;
    return outcome;
}
