// Files as the views use them beside the data files: found by name in any letter case, read
// whole, made new and removed. Paths use "/".
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The path made absolute against the folder that was current when the program started, so
// that a path the user gave names the same file after the program changed to its home.
std::string absolute_path(const std::string& path);

// The exact name when the file exists, else a file of the same name in any letter case in its
// folder (files copied from a DOS disk), else the path as given, for making it.
std::string find_file(std::string_view path);

struct WholeFile {
    enum Found { kMissing, kWhole, kUnreadable } found = kMissing;
    std::string bytes;   // the file, when kWhole
    std::string reason;  // why a file that is there was refused; "" when it is only too long
};
// The file when it is no longer than limit bytes.
WholeFile read_whole_file(const std::string& path, std::size_t limit);

// Makes the file with bytes (mode 0600), never over one that exists; false when it cannot.
bool file_write_new(const std::string& path, std::string_view bytes);
bool file_remove(const std::string& path);
