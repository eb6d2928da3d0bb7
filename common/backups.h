// Copies of the data files as they were before a run from the shell (an import, a sync)
// changed them, in $XDG_STATE_HOME/zk/backups (folder 0700, files 0600). A copy is named
// YYYYMMDD-HHMMSS.mmm-NAME-TAG: the local time it was made, the data file's name and eight hex
// digits of its full path, so that the names sort by time and two homes' files of the same
// name do not mix; ".1", ".2" ... follow when a name is taken. Only names of that form are
// the folder's backups: anything else in it is left alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct BackupLimits {
    std::size_t copies_per_file = 50;           // beyond it the oldest of that file go
    std::uint64_t folder_bytes = 200ull << 20;  // beyond it the oldest of all go
};

// The folder of the backups, made (0700) when missing; empty when it cannot be made.
std::string backup_folder();

// Keeps a copy of what the data file at path holds on disk now, unless it is missing or empty
// or holds what the newest backup of that file holds; then drops the oldest beyond the limits
// (never the copy just made). false with the reason when a copy was needed and could not be
// made: the caller must then leave the data file as it is.
bool back_up_data_file(const std::string& path, std::string& failure);

// The same into folder (which must exist) with limits of the caller's (tests).
bool back_up_data_file_into(const std::string& folder, const std::string& path,
                            const BackupLimits& limits, std::string& failure);
