/*
 * Loads and saves whole data files, and keeps changes in rescue files when they cannot safely go
 * straight into their target. A load records the bytes it read as the base, and a later save
 * compares the disk with that base: equal bytes lead to a plain write, different ones to a merge
 * through the split and join of the FileKind. Merging a rescue file runs through the same save,
 * with the rescue's own base in place of a loaded one. The flag for unsaved changes stands apart:
 * a failed save here only returns its reason and leaves the flag alone.
 */
#include "data_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "host.h"

namespace {

// The names tried in one folder run from number 0 to 99.
constexpr int kRescueNames = 100;
// Bounds the retries of data_file_save: rounds 1 and 2 may start over, round 3 goes on to the
// commit whatever its second read shows.
constexpr int kSaveRounds = 3;

// Stays set once raised: a later successful save does not clear it, only data_files_reset does.
bool g_unsaved = false;

// "a/b.dat" gives "a" and "b.dat" gives "."; "/b.dat" needs its own case, since cutting at offset
// 0 would leave an empty folder.
std::string folder_part(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string name_part(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string too_large(std::size_t limit) {
    return "is larger than " + std::to_string(limit) + " bytes";
}

// Outside the data file's own folder a rescue file's name also tells which data file it
// belongs to, since several homes may leave theirs in the same place.
std::string path_tag(const std::string& path) {
    // The tag must come out the same in every run, because find_rescue_files computes it again to
    // recognise names written earlier. The unsigned product wraps at 32 bits, which always fits
    // the eight hex digits and zero byte of tag.
    uint32_t hash = 2166136261u;
    for (unsigned char c : path) hash = (hash ^ c) * 16777619u;
    char tag[9];
    std::snprintf(tag, sizeof tag, "%08x", hash);
    return tag;
}

struct RescuePlace {
    std::string folder;
    std::string stem;  // the rescue files are stem.rescue, stem.rescue.1 ...
};

// The order counts: write_rescue_file takes the first place that works, and find_rescue_files
// lists its results in the same order.
std::vector<RescuePlace> rescue_places(const std::string& path) {
    const std::string folder = folder_part(path);
    const std::string name = name_part(path);
    std::vector<RescuePlace> places = {{folder, name}};
    const std::string tagged = name + "." + path_tag(path);
    for (const std::string& other : {host::home_dir(), host::state_dir(), std::string("/tmp")}) {
        // A folder already listed is skipped, so when the data file lies in the home directory its
        // untagged name stands and that folder is not searched twice.
        const bool seen = std::any_of(places.begin(), places.end(),
                                      [&](const RescuePlace& p) { return p.folder == other; });
        if (!other.empty() && !seen) places.push_back({other, tagged});
    }
    return places;
}

std::string rescue_name(const RescuePlace& place, int number) {
    std::string name = place.folder + "/" + place.stem + ".rescue";
    if (number > 0) name += "." + std::to_string(number);
    return name;
}

// The number of a rescue file's name for stem (0 for stem.rescue), or -1 when it is none.
int rescue_number(const std::string& entry, const std::string& stem) {
    const std::string prefix = stem + ".rescue";
    if (entry.compare(0, prefix.size(), prefix) != 0) return -1;
    const std::string rest = entry.substr(prefix.size());
    if (rest.empty()) return 0;
    // A number is a dot and one to three digits, so ".12" gives 12. The ".base" companions are
    // turned away here by their length of five or more.
    if (rest.size() < 2 || rest[0] != '.' || rest.size() > 4) return -1;
    if (!std::all_of(rest.begin() + 1, rest.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return -1;
    return std::atoi(rest.c_str() + 1);
}

// Ours and theirs must both split, or out is left untouched. A base that is unknown or does not
// split is no failure: merge_units then gets a null base.
bool merge_versions(const FileKind& kind, const DataFile& file, std::string_view ours,
                    std::string_view theirs, std::string& out) {
    Units base_units, our_units, their_units;
    const bool base_split = file.base_known && kind.split(file.base, base_units);
    if (!kind.split(ours, our_units) || !kind.split(theirs, their_units)) return false;
    out = kind.join(merge_units(base_split ? &base_units : nullptr, our_units, their_units));
    return true;
}

// Comparing found as well keeps a missing file apart from an empty one, whose bytes are equal.
bool same_read(const host::WholeRead& a, const host::WholeRead& b) {
    return a.found == b.found && a.bytes == b.bytes;
}

}  // namespace

// A missing file is a success with empty bytes and an empty, known base, so a file created by
// someone else before the first save is seen as a change.
bool data_file_load(DataFile& file, const char* path, const FileKind& kind, std::string& bytes) {
    file = DataFile{};
    file.path = path;
    bytes.clear();
    host::remove_stale_temporaries(path);
    host::WholeRead read = host::file_read_whole(path, kind.limit);
    file.exists = read.found != host::WholeRead::kMissing;
    if (read.found == host::WholeRead::kRefused) {
        file.refused = true;
        file.reason = read.reason;
        return false;
    }
    bytes = std::move(read.bytes);
    if (!read.whole) {
        file.refused = true;
        file.reason = too_large(kind.limit);
        return false;
    }
    file.base = bytes;
    return true;
}

SaveResult data_file_save(DataFile& file, std::string_view ours, const FileKind& kind) {
    SaveResult result;
    if (file.refused) {
        result.reason = file.reason;
        return result;
    }
    const char* path = file.path.c_str();
    for (int round = 1;; ++round) {
        const host::WholeRead now = host::file_read_whole(path, kind.limit);
        if (now.found == host::WholeRead::kRefused || !now.whole) {
            result.reason = now.whole ? now.reason : too_large(kind.limit);
            return result;
        }
        // Each round starts again from ours, so a retry merges with the newest bytes on disk and
        // not with an earlier merge result.
        std::string content(ours);
        // A file that is missing now has nothing to merge with, so ours is written as it stands.
        const bool changed =
            now.found == host::WholeRead::kRead && (!file.base_known || now.bytes != file.base);
        if (changed) {
            if (!merge_versions(kind, file, ours, now.bytes, content)) {
                result.reason = "was changed elsewhere in a way that cannot be merged";
                return result;
            }
            result.merged = true;
        }
        host::PendingSave pending;
        if (!host::save_prepare(path, content, kind.read_only, pending, result.reason))
            return result;
        // A rewrite in place can be cut short: the new bytes are kept elsewhere until it is done.
        std::string copy;
        if (pending.in_place()) {
            // The base of this copy is now.bytes and not file.base, because content already
            // includes what the disk held.
            copy = write_rescue_file(file.path, content, now.bytes);
            if (copy.empty()) {
                result.reason = "cannot be replaced, and no copy could be kept elsewhere";
                return result;
            }
        }
        const host::WholeRead again = host::file_read_whole(path, kind.limit);
        // The file changed while the new bytes were being prepared, so the next round reads and
        // merges anew and makes its own copy if it needs one.
        if (!same_read(now, again) && round < kSaveRounds) {
            if (!copy.empty()) {
                host::file_remove(copy);
                host::file_remove(copy + ".base");
            }
            continue;
        }
        // When the commit fails, the copy stays behind for find_rescue_files to find.
        if (!host::save_commit(pending, result.reason)) return result;
        if (!copy.empty()) {
            host::file_remove(copy);
            host::file_remove(copy + ".base");
        }
        // Copied before content is moved away below; the next save then measures changes against
        // what was just written.
        file.base = content;
        file.base_known = true;
        result.written = std::move(content);
        result.ok = true;
        return result;
    }
}

std::string write_rescue_file(const std::string& path, std::string_view ours,
                              std::string_view base) {
    for (const RescuePlace& place : rescue_places(path)) {
        for (int number = 0; number < kRescueNames; ++number) {
            const std::string name = rescue_name(place, number);
            if (host::file_write_new(name, ours)) {
                // A base left by a rescue that was cut short belongs to no rescue file now.
                host::file_remove(name + ".base");
                host::file_write_new(name + ".base", base);
                return name;
            }
            // Only a name already taken leads on to the next number; any other error gives up this
            // folder. errno has to be read before another call can change it.
            if (errno != EEXIST) break;
        }
    }
    return "";
}

std::vector<std::string> find_rescue_files(const std::string& path) {
    std::vector<std::string> found;
    for (const RescuePlace& place : rescue_places(path)) {
        std::vector<int> numbers;
        for (const std::string& entry : host::folder_entries(place.folder)) {
            const int number = rescue_number(entry, place.stem);
            // In a shared folder such as /tmp a matching name is not enough, so the entry must
            // also pass file_is_own.
            if (number >= 0 && host::file_is_own(place.folder + "/" + entry))
                numbers.push_back(number);
        }
        // Sorted as numbers, so 2 comes before 10.
        std::sort(numbers.begin(), numbers.end());
        for (int number : numbers) found.push_back(rescue_name(place, number));
    }
    return found;
}

bool merge_rescue_file(const std::string& path, const std::string& rescue, const FileKind& kind,
                       std::string& reason) {
    const host::WholeRead ours = host::file_read_whole(rescue.c_str(), kind.limit);
    if (ours.found != host::WholeRead::kRead || !ours.whole) {
        reason = ours.found == host::WholeRead::kRefused ? ours.reason : "cannot be read whole";
        return false;
    }
    const host::WholeRead base = host::file_read_whole((rescue + ".base").c_str(), kind.limit);
    DataFile file;
    file.path = path;
    // Without a whole base file the save treats the base as unknown and merges with any file on
    // disk.
    file.base_known = base.found == host::WholeRead::kRead && base.whole;
    file.base = base.bytes;
    const SaveResult saved = data_file_save(file, ours.bytes, kind);
    if (!saved.ok) {
        reason = saved.reason;
        return false;
    }
    // The rescue file goes first: a stop between the two removals leaves a lone base, which
    // write_rescue_file clears, and not a rescue without its base.
    host::file_remove(rescue);
    host::file_remove(rescue + ".base");
    return true;
}

void note_unsaved_change() {
    g_unsaved = true;
}

bool any_unsaved_change() {
    return g_unsaved;
}

void data_files_reset() {
    g_unsaved = false;
}
