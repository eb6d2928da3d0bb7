// The decisions of a two-way sync between a program's data files ("here") and a folder of one
// file per item ("there"), from the status of the last sync: what each side gets of the other's
// new, changed and removed items. Pure: the caller reads both sides and carries the plan out.
//
// An item here is known by its bytes (a line, a record), an item there by its file name. An
// item changed here is one whose bytes are gone while an item of the same key (the same day,
// the same name) appeared. Changed on both sides, both versions are kept on both sides.
#pragma once

#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "exchange_files.h"
#include "sync_status.h"

// An item of the data files.
struct SyncUnit {
    std::string bytes;  // its line or record
    std::string key;    // what an edit leaves as it was
    // What a file holding the same item maps to (an import's line of it): a first sync pairs
    // such an item and file instead of copying each to the other side.
    std::string match;
    std::string uid;         // the UID an export gives it
    bool read_only = false;  // in a file the programs never write: changes there stay there
};

// A file of the folder.
struct SyncFile {
    std::string name;
    std::string hash;       // of its bytes
    bool readable = false;  // false: skipped, never written or removed
    std::string uid;        // empty: the name stands for it
    std::string match;      // as SyncUnit::match; empty when it maps to no item here
    std::string unit;       // the item it becomes here; empty when it cannot be held here
    std::string key;        // the key of unit
    int replaced = 0;       // characters of it that Shift-JIS cannot hold
};

struct SyncPlan {
    // The status after the plan (none: dropped); an action that fails puts its record back
    // as it was before.
    struct Record {
        std::optional<SyncRecord> now, before;
    };
    // Each action names the count it adds to once it is done (none: counted with another).
    using Count = int SyncCounts::*;
    struct RemoveHere {
        int unit;
        Count count;
    };
    struct AddHere {
        std::string unit;
        int record;
        int replaced;
        Count count;
    };
    struct WriteThere {
        int unit;    // written as the file of the record's name and UID
        int record;  // its file hash is the written file's
        Count count;
    };
    struct RemoveThere {
        std::string name;
        int record;
        bool archived;  // its item was moved here into the program's archive
    };
    std::vector<RemoveHere> remove_here;  // removed before the additions
    std::vector<AddHere> add_here;
    std::vector<WriteThere> write_there;
    std::vector<RemoveThere> remove_there;
    std::vector<Record> records;
    SyncCounts counts;  // what the plan does when every action succeeds
    int left = 0;       // files of items of a read-only file here that holds no such item
};

// archived: the hashes of units that the program itself moved out of its data files into an
// archive; their removal there is no loss.
SyncPlan plan_sync(const std::vector<SyncRecord>& status, const std::vector<SyncUnit>& units,
                   const std::vector<SyncFile>& files, const char* extension,
                   const std::unordered_set<std::string>& archived = {});
