// What the programs tell about their data files when something is wrong: a file that cannot
// be read, a save that failed (retry or rescue), changes merged from elsewhere, rescue files
// left by an earlier run. Drawn in the text layer only, so that it works on any screen.
#pragma once

#include <string>
#include <vector>

#include "data_file.h"

// The notices of a file, each in a box of its own that fits its text (a long path wrapped, or
// shortened from the left), centred, its top on first_line or higher to stay on the screen;
// the box goes when the notice is answered.
// A file that exists but is not read or written in this run: its path and the reason, then a
// key.
void tell_refused_file(const DataFile& file, int first_line);
// "path: reason", then a key.
void tell_file_reason(const std::string& path, const std::string& reason, int first_line);

enum class FailedSave { kRetry, kRescue };
// The file and the reason, and the choice between trying again (after freeing space, say) and
// writing a rescue file; under the program's own failure line.
FailedSave ask_after_failed_save(const std::string& path, const std::string& reason,
                                 int first_line);
// Writes the rescue file of a save that could not be made and says where it went (or that it
// went nowhere), then waits for a key. The change counts as not saved either way.
void rescue_failed_save(const std::string& path, const std::string& ours, const std::string& base,
                        int first_line);

// "Merged with changes made elsewhere", then a key.
void tell_merged(int first_line);

struct RescueTarget {
    std::string path;
    const FileKind* kind;
};
// Lists the rescue files of the targets' data files and asks whether to merge them into the
// data now or keep them aside; merges on Yes. Damaged ones (see check_rescue_file) are put
// aside at once and listed with what is wrong; they are never offered, and with only those
// nothing is asked but a key. True when a data file was changed.
bool offer_rescue_files(const std::vector<RescueTarget>& targets);
