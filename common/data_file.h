// A data file as the programs keep it: where it is, the bytes it held when loaded (the base of
// a three-way merge when it changed on disk meanwhile), and whether it may be written at all.
// Saves are whole-file and crash-safe; a save that finds the file changed elsewhere merges;
// what cannot reach its file goes to a rescue file, which a later start offers to merge.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "merge.h"

// Splits the bytes of one version of a file into its units; false when they cannot be split
// (a file damaged so that no merge is safe).
using SplitUnits = bool (*)(std::string_view bytes, Units& units);
// Joins merged units into the bytes of the file.
using JoinUnits = std::string (*)(const Units& units);
// Whether the bytes are a whole file of the format, as a save writes it; false with what is
// wrong ("cut short: 12 whole lines and 37 bytes") otherwise.
using CheckWhole = bool (*)(std::string_view bytes, std::string& damage);

struct FileKind {
    SplitUnits split;
    JoinUnits join;
    std::size_t limit;           // the largest file read whole
    bool read_only;              // the file's write bits stay cleared between saves
    CheckWhole check = nullptr;  // nullptr: any bytes the split takes count as whole
};

struct DataFile {
    std::string path;
    std::string base;        // the bytes as loaded or last saved
    bool base_known = true;  // false: merge with whatever is on disk, dropping nothing
    bool exists = false;     // the file was there when loaded
    bool refused = false;    // exists but could not be read whole: never written in this run
    std::string reason;      // why it was refused
};

// Loads path into file and bytes (empty when missing). false when the file exists but cannot
// be read whole or is no regular file: file.refused and file.reason say so, bytes hold what
// could be read.
bool data_file_load(DataFile& file, const char* path, const FileKind& kind, std::string& bytes);

struct SaveResult {
    bool ok = false;
    bool merged = false;  // changes made elsewhere were merged in
    std::string written;  // the bytes now in the file
    std::string reason;   // why it failed
};

// Writes ours as the whole file. When the file on disk is no longer the base, the three
// versions are merged; the check is made again just before the new file takes the old one's
// place, and a writer that came in between is merged too.
SaveResult data_file_save(DataFile& file, std::string_view ours, const FileKind& kind);

// ---- Rescue files: NAME.rescue, NAME.rescue.1 ... beside the data file, or in the first
// writable of the home, $XDG_STATE_HOME/zk and /tmp; each with NAME.rescue.base, the base
// that its changes were made to, and NAME.rescue.check, the record of what both held when
// written (their sizes and hashes). Both are there before the rescue file appears. ----

// Writes ours (changes made to base) to a new rescue file of the data file at path; its path,
// or empty when none could be written anywhere.
std::string write_rescue_file(const std::string& path, std::string_view ours,
                              std::string_view base);
// Removes a rescue file, then its base and record.
void remove_rescue_file(const std::string& rescue);
// The rescue files of the data file at path, oldest first.
std::vector<std::string> find_rescue_files(const std::string& path);

// Whether a rescue file may be merged: with a record, the rescue file and its base must be
// what the record says was written; without one (a rescue file of an older version), the
// rescue file must be a whole file of its kind. Anything else is damage from outside, which
// is never merged: damage says what is wrong.
struct RescueCheck {
    bool sound = false;
    std::string damage;
};
RescueCheck check_rescue_file(const std::string& rescue, const FileKind& kind);
// Moves a rescue file with its base and record to a name that no start offers again:
// NAME.rescue.damaged (or NAME.rescue.damaged.1 ...), never replacing a file. The new path,
// or empty when it could not be moved (it then stays where it is).
std::string put_rescue_file_aside(const std::string& rescue);

// Merges a rescue file into the data file at path and removes it (and its base and record)
// once the data file holds it. false with the reason when the rescue file is damaged (see
// check_rescue_file; it is then left as it is) or the data file could not be written.
bool merge_rescue_file(const std::string& path, const std::string& rescue, const FileKind& kind,
                       std::string& reason);

// Set when a change did not reach its data file (a failed save, a refused file): the program
// then ends with status 1.
void note_unsaved_change();
bool any_unsaved_change();
// Set for a run that only reads (the agenda, the exports, the sheets): its loads leave the
// temporary files of killed saves to the next run that writes, so that it changes nothing.
void data_files_only_read(bool only_reading);
void data_files_reset();
