#include "backups.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <map>
#include <string_view>
#include <vector>

#include "clock.h"
#include "host.h"

namespace {

// The largest data file copied: far beyond any the programs read.
constexpr std::size_t kReadLimit = std::size_t{1} << 30;
constexpr std::size_t kStampSize = 19;  // YYYYMMDD-HHMMSS.mmm
constexpr std::size_t kTagSize = 8;
constexpr int kNameTries = 1000;  // ".1" to ".999" after a taken name

struct Backup {
    std::string name;   // in the folder
    std::string stamp;  // the time it was made
    std::string file;   // NAME-TAG: the data file it is a copy of
    int number = 0;     // the ".N" after a name that was taken
    std::uint64_t size = 0;
};

bool older(const Backup& a, const Backup& b) {
    return a.stamp != b.stamp ? a.stamp < b.stamp : a.number < b.number;
}

bool all_digits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool all_hex(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// A backup's parts from its name; false when the name is not one of a backup.
bool parse_name(const std::string& name, Backup& backup) {
    const std::string_view n = name;
    if (n.size() < kStampSize + 3 + kTagSize) return false;
    if (!all_digits(n.substr(0, 8)) || n[8] != '-' || !all_digits(n.substr(9, 6)) || n[15] != '.' ||
        !all_digits(n.substr(16, 3)) || n[kStampSize] != '-')
        return false;
    const std::string_view rest = n.substr(kStampSize + 1);
    const std::size_t dash = rest.rfind('-');
    if (dash == std::string_view::npos || dash == 0) return false;
    const std::string_view tail = rest.substr(dash + 1);
    if (tail.size() < kTagSize || !all_hex(tail.substr(0, kTagSize))) return false;
    int number = 0;
    if (tail.size() > kTagSize) {
        const std::string_view count = tail.substr(kTagSize + 1);
        if (tail[kTagSize] != '.' || !all_digits(count) || count.size() > 3 || count[0] == '0')
            return false;
        for (char c : count) number = number * 10 + (c - '0');
    }
    backup.name = name;
    backup.stamp = name.substr(0, kStampSize);
    backup.file = std::string(rest.substr(0, dash + 1 + kTagSize));
    backup.number = number;
    return true;
}

// The backups in the folder, oldest first: files named as backups, nothing else.
std::vector<Backup> list_backups(const std::string& folder) {
    std::vector<Backup> backups;
    for (const std::string& entry : host::folder_entries(folder)) {
        Backup backup;
        if (!parse_name(entry, backup)) continue;
        const long long size = host::file_size(folder + "/" + entry);
        if (size < 0) continue;
        backup.size = static_cast<std::uint64_t>(size);
        backups.push_back(std::move(backup));
    }
    std::sort(backups.begin(), backups.end(), older);
    return backups;
}

// Which data file a backup belongs to: its name and a hash of its full path (FNV-1a).
std::string file_part(const std::string& path) {
    const std::string full = host::absolute_path(path);
    const std::size_t slash = full.rfind('/');
    std::uint32_t hash = 2166136261u;
    for (unsigned char c : full) hash = (hash ^ c) * 16777619u;
    char tag[kTagSize + 1];
    std::snprintf(tag, sizeof tag, "%08x", hash);
    return (slash == std::string::npos ? full : full.substr(slash + 1)) + "-" + tag;
}

// The local time now, to the millisecond.
std::string time_stamp() {
    using std::chrono::milliseconds;
    const long long ms =
        std::chrono::duration_cast<milliseconds>(host::clock().wall().time_since_epoch()).count();
    long long seconds = ms / 1000;
    long long milli = ms % 1000;
    if (milli < 0) {
        milli += 1000;
        --seconds;
    }
    const host::DateTime t = host::local_time(seconds);
    char stamp[40];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d.%03d", t.year, t.month, t.day,
                  t.hour, t.minute, t.second, static_cast<int>(milli));
    return stamp;
}

// Writes the bytes under name, or name.1, name.2 ... when it is taken; the name written, or
// empty (errno set) when none could be.
std::string write_copy(const std::string& folder, const std::string& name, std::string_view bytes) {
    for (int number = 0; number < kNameTries; ++number) {
        const std::string taken = number == 0 ? name : name + "." + std::to_string(number);
        if (host::file_write_new(folder + "/" + taken, bytes)) return taken;
        if (errno != EEXIST) return {};
    }
    errno = EEXIST;
    return {};
}

// Drops the oldest copies of a file beyond limits.copies_per_file, then the oldest of all
// while the folder holds more than limits.folder_bytes; never the copy just made (kept).
void prune(const std::string& folder, const std::string& kept, const BackupLimits& limits) {
    const std::vector<Backup> backups = list_backups(folder);
    std::map<std::string, std::size_t> copies;
    for (const Backup& backup : backups) ++copies[backup.file];
    std::vector<const Backup*> left;
    std::uint64_t total = 0;
    for (const Backup& backup : backups) {
        std::size_t& count = copies[backup.file];
        if (count > limits.copies_per_file && backup.name != kept &&
            host::file_remove(folder + "/" + backup.name)) {
            --count;
            continue;
        }
        left.push_back(&backup);
        total += backup.size;
    }
    for (const Backup* backup : left) {
        if (total <= limits.folder_bytes) break;
        if (backup->name != kept && host::file_remove(folder + "/" + backup->name))
            total -= backup->size;
    }
}

}  // namespace

std::string backup_folder() {
    const std::string folder = host::state_dir() + "/backups";
    return host::folder_make(folder) ? folder : std::string();
}

bool back_up_data_file(const std::string& path, std::string& failure) {
    const std::string folder = backup_folder();
    if (folder.empty()) {
        failure =
            "no backup could be made: the folder $XDG_STATE_HOME/zk/backups (by default "
            "~/.local/state/zk/backups) cannot be made";
        return false;
    }
    return back_up_data_file_into(folder, path, BackupLimits{}, failure);
}

bool back_up_data_file_into(const std::string& folder, const std::string& path,
                            const BackupLimits& limits, std::string& failure) {
    const host::WholeRead now = host::file_read_whole(path.c_str(), kReadLimit);
    if (now.found == host::WholeRead::kMissing) return true;
    if (now.found == host::WholeRead::kRefused) {
        failure = "no backup could be made: it cannot be read (" + now.reason + ")";
        return false;
    }
    if (!now.whole) {
        failure =
            "no backup could be made: it is larger than " + std::to_string(kReadLimit) + " bytes";
        return false;
    }
    if (now.bytes.empty()) return true;
    const std::string file = file_part(path);
    const std::vector<Backup> backups = list_backups(folder);
    const auto newest = std::find_if(backups.rbegin(), backups.rend(),
                                     [&](const Backup& backup) { return backup.file == file; });
    if (newest != backups.rend()) {
        const std::string newest_path = folder + "/" + newest->name;
        const host::WholeRead held = host::file_read_whole(newest_path.c_str(), kReadLimit);
        if (held.found == host::WholeRead::kRead && held.whole && held.bytes == now.bytes)
            return true;
    }
    const std::string name = write_copy(folder, time_stamp() + "-" + file, now.bytes);
    if (name.empty()) {
        failure = "no backup could be made in " + folder + ": " + host::error_text(errno);
        return false;
    }
    prune(folder, name, limits);
    return true;
}
