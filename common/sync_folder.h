// A two-way sync of a program's items with a folder of one file per item (a vdir, which
// vdirsyncer keeps in step with a CalDAV or CardDAV server), with a status file in the home.
// The program gives its items and how to read, write and change them; the data files are
// saved through the data-file layer, so a program open on them merges.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "exchange_files.h"
#include "sync_plan.h"

// What the program does for a sync.
class SyncSide {
  public:
    virtual ~SyncSide() = default;
    // Fills file's uid, match, unit, key and replaced from its bytes; false when they hold no
    // item the program reads.
    virtual bool read_file(std::string_view bytes, SyncFile& file) = 0;
    // The bytes of the file that holds unit (an index into the units given) under uid.
    virtual std::string file_text(int unit, const std::string& uid) = 0;
    // The file for unit made from original, the item's file as the folder holds it, with only
    // what the program maps changed, so that what others keep in it stays; none when original
    // cannot be read so.
    virtual std::optional<std::string> patched_text(int unit, std::string_view original) = 0;
    virtual void remove_unit(int unit) = 0;
    // false when the data file has no room for it.
    virtual bool add_unit(const std::string& unit) = 0;
    // Saves the changed data files; false with the file and the reason.
    virtual bool save(std::string& failure) = 0;
    // The content hashes of the units the program moved into an archive of its own.
    virtual std::unordered_set<std::string> archived_unit_hashes() { return {}; }
};

struct SyncSetup {
    const char* program;      // "zkmanag", for the messages
    const char* here;         // "the schedule files", for the messages
    const char* extension;    // ".ics"
    std::string status_path;  // the status file
    // Carries out removals of most of the items, which are otherwise refused as a sign of a
    // side that lost its items rather than of a user who removed them.
    bool force_delete = false;
};

struct SyncOutcome {
    SyncCounts counts;    // what reached a file
    int left = 0;         // files left to a read-only file here (SyncPlan::left)
    bool failed = false;  // something could not be read, saved or written: said on stderr
};

SyncOutcome sync_folder(const SyncSetup& setup, SyncSide& side, const std::vector<SyncUnit>& units,
                        const char* folder);
