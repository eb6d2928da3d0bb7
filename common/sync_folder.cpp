#include "sync_folder.h"

#include <algorithm>
#include <cstdio>

#include "host.h"
#include "sync_status.h"

namespace {

constexpr std::size_t kReadLimit = 16 * 1024 * 1024;

std::vector<SyncFile> read_folder(const SyncSetup& setup, SyncSide& side, const std::string& folder,
                                  SyncCounts& counts) {
    std::vector<SyncFile> files;
    for (const std::string& name : vdir_names(folder, setup.extension)) {
        SyncFile file;
        file.name = name;
        const std::string path = folder + "/" + name;
        const host::WholeRead read = host::file_read_whole(path.c_str(), kReadLimit);
        if (read.found == host::WholeRead::kRead && read.whole) {
            file.hash = content_hash(read.bytes);
            file.readable = side.read_file(read.bytes, file);
        }
        if (!file.readable) {
            std::fprintf(stderr, "%s: %s holds no item that can be read; it is left as it is\n",
                         setup.program, path.c_str());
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

void put_back(SyncPlan::Record& record) {
    record.now = record.before;
}

// The data files' part; false when they could not be saved, and then nothing else is done.
bool change_here(const SyncSetup& setup, SyncSide& side, SyncPlan& plan) {
    for (const int unit : plan.remove_here) side.remove_unit(unit);
    bool changed = !plan.remove_here.empty();
    for (const SyncPlan::AddHere& add : plan.add_here) {
        if (side.add_unit(add.unit)) {
            changed = true;
            plan.counts.replaced += add.replaced;
        } else {
            ++plan.counts.refused;
            put_back(plan.records[add.record]);
        }
    }
    std::string failure;
    if (!changed || side.save(failure)) return true;
    std::fprintf(stderr, "%s: cannot save %s\n", setup.program, failure.c_str());
    return false;
}

// The folder's part; false when a file could not be written or removed.
bool change_there(const SyncSetup& setup, SyncSide& side, const std::string& folder,
                  SyncPlan& plan) {
    bool ok = true;
    for (const SyncPlan::WriteThere& write : plan.write_there) {
        SyncPlan::Record& record = plan.records[write.record];
        const std::string text = side.file_text(write.unit, record.now->uid);
        const std::string path = folder + "/" + record.now->name;
        if (host::file_write_atomic(path.c_str(), text.data(), text.size())) {
            record.now->file_hash = content_hash(text);
        } else {
            std::fprintf(stderr, "%s: cannot write %s\n", setup.program, path.c_str());
            put_back(record);
            ok = false;
        }
    }
    for (const SyncPlan::RemoveThere& remove : plan.remove_there) {
        const std::string path = folder + "/" + remove.name;
        if (!host::file_remove(path)) {
            std::fprintf(stderr, "%s: cannot remove %s\n", setup.program, path.c_str());
            put_back(plan.records[remove.record]);
            ok = false;
        }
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
    const host::WholeRead old = host::file_read_whole(setup.status_path.c_str(), kReadLimit);
    if (old.found == host::WholeRead::kRead && old.bytes == text) return true;
    if (host::file_write_atomic(setup.status_path.c_str(), text.data(), text.size())) return true;
    std::fprintf(stderr, "%s: cannot write %s\n", setup.program, setup.status_path.c_str());
    return false;
}

}  // namespace

SyncOutcome sync_folder(const SyncSetup& setup, SyncSide& side, const std::vector<SyncUnit>& units,
                        const char* folder_given) {
    SyncOutcome outcome;
    const std::string folder = host::absolute_path(folder_given);
    if (!host::folder_make(folder)) {
        std::fprintf(stderr, "%s: cannot make the folder %s\n", setup.program, folder_given);
        outcome.failed = true;
        return outcome;
    }
    std::vector<SyncFile> files = read_folder(setup, side, folder, outcome.counts);
    const std::vector<SyncRecord> status = read_status(setup, folder);
    // As vdirsyncer does: a folder that lost every file at once is more likely gone astray
    // (unmounted, emptied by mistake) than emptied one item at a time.
    if (files.empty() && !status.empty()) {
        std::fprintf(stderr,
                     "%s: %s holds none of the %zu items of the last sync; nothing is synced "
                     "(remove %s to sync with the folder as it is)\n",
                     setup.program, folder_given, status.size(), setup.status_path.c_str());
        outcome.failed = true;
        return outcome;
    }
    SyncPlan plan = plan_sync(status, units, files, setup.extension);
    plan.counts.unreadable = outcome.counts.unreadable;
    if (!change_here(setup, side, plan)) {
        outcome.counts = plan.counts;
        outcome.failed = true;
        return outcome;
    }
    const bool written = change_there(setup, side, folder, plan);
    outcome.failed = !written || !write_status(setup, folder, plan) || plan.counts.unreadable > 0 ||
                     plan.counts.refused > 0;
    outcome.counts = plan.counts;
    outcome.left = plan.left;
    return outcome;
}
