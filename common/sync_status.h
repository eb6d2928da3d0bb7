// What a two-way sync knew of each item when it last ended: the status file in the home. It
// belongs to one folder; a sync with another folder starts as a first sync.
#pragma once

#include <string>
#include <vector>

struct SyncRecord {
    std::string uid;
    std::string name;       // the item's file in the folder
    std::string file_hash;  // of the file's bytes as last synced
    std::string unit_hash;  // of the line or record as last synced
    std::string key_hash;   // of what stays when the item is edited here (its day, its name)
};

enum class StatusRead { kRead, kMissing, kOtherFolder, kDamaged };

// The records the status at path holds for folder.
StatusRead read_sync_status(const std::string& path, const std::string& folder,
                            std::vector<SyncRecord>& records);

// The status file's bytes: the folder, then one line per record.
std::string sync_status_text(const std::string& folder, const std::vector<SyncRecord>& records);
