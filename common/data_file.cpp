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

bool g_unsaved = false;
bool g_only_reading = false;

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
    std::string stem;        // the rescue files are stem.rescue, stem.rescue.1 ...
    bool made_when_written;  // the state folder, which only a rescue file there makes
};

std::vector<RescuePlace> rescue_places(const std::string& path) {
    const std::string folder = folder_part(path);
    const std::string name = name_part(path);
    std::vector<RescuePlace> places = {{folder, name, false}};
    const std::string tagged = name + "." + path_tag(path);
    const std::string state = host::state_dir();
    for (const std::string& other : {host::home_dir(), state, std::string("/tmp")}) {
        const bool seen = std::any_of(places.begin(), places.end(),
                                      [&](const RescuePlace& p) { return p.folder == other; });
        if (!seen) places.push_back({other, tagged, other == state});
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

// ---- The record of a rescue file: NAME.rescue.check, three lines. ----

constexpr char kRecordHeader[] = "zk rescue record 1";
constexpr std::size_t kRecordLimit = 4096;
const char* const kSidecars[] = {".base", ".check"};

uint64_t content_hash(std::string_view bytes) {
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : bytes) hash = (hash ^ c) * 1099511628211ull;
    return hash;
}

// "rescue 48000 0123456789abcdef": what the record says of one of the files.
std::string record_line(const char* what, std::string_view bytes) {
    char line[64];
    std::snprintf(line, sizeof line, "%s %zu %016llx", what, bytes.size(),
                  static_cast<unsigned long long>(content_hash(bytes)));
    return line;
}

std::string rescue_record(std::string_view ours, std::string_view base) {
    return std::string(kRecordHeader) + "\n" + record_line("rescue", ours) + "\n" +
           record_line("base", base) + "\n";
}

struct Record {
    std::string rescue, base;  // the lines, as record_line makes them
};

bool parse_record(std::string_view bytes, Record& record) {
    std::vector<std::string> lines;
    while (!bytes.empty()) {
        const std::size_t lf = bytes.find('\n');
        if (lf == std::string_view::npos) return false;
        lines.emplace_back(bytes.substr(0, lf));
        bytes.remove_prefix(lf + 1);
    }
    if (lines.size() != 3 || lines[0] != kRecordHeader) return false;
    if (lines[1].compare(0, 7, "rescue ") != 0 || lines[2].compare(0, 5, "base ") != 0)
        return false;
    record = {lines[1], lines[2]};
    return true;
}

// How bytes differ from what a record line says was written.
std::string differs(const std::string& line, std::string_view bytes) {
    const std::size_t space = line.find(' ');
    const unsigned long long written = std::strtoull(line.c_str() + space + 1, nullptr, 10);
    if (written == bytes.size()) return "its bytes are not those written";
    const std::string held = std::to_string(bytes.size());
    if (bytes.size() < written)
        return "cut short: " + held + " of the " + std::to_string(written) + " bytes written";
    return "holds " + held + " bytes, not the " + std::to_string(written) + " written";
}

struct RescueRead {
    std::string ours;
    std::string base;
    bool base_known = false;
};

// Reads a rescue file with its base and record: empty when it may be merged, else what is
// wrong with it.
std::string read_rescue(const std::string& rescue, const FileKind& kind, RescueRead& read) {
    const host::WholeRead ours = host::file_read_whole(rescue.c_str(), kind.limit);
    if (ours.found == host::WholeRead::kMissing) return "is gone";
    if (ours.found == host::WholeRead::kRefused) return "cannot be read: " + ours.reason;
    if (!ours.whole) return too_large(kind.limit);
    const std::string base_name = rescue + ".base";
    const host::WholeRead base = host::file_read_whole(base_name.c_str(), kind.limit);
    const std::string record_name = rescue + ".check";
    const host::WholeRead record = host::file_read_whole(record_name.c_str(), kRecordLimit);
    std::string structure;
    const bool whole = !kind.check || kind.check(ours.bytes, structure);
    if (record.found == host::WholeRead::kMissing) {
        // Written by an older version, which kept no record: its bytes must be a whole file.
        if (!whole) return structure;
        if (ours.bytes.empty()) return "is empty";
        read.base_known = base.found == host::WholeRead::kRead && base.whole;
    } else {
        // The record decides: bytes as written are what a save of the program would write.
        Record said;
        if (record.found != host::WholeRead::kRead || !record.whole ||
            !parse_record(record.bytes, said))
            return "its record file cannot be read";
        if (record_line("rescue", ours.bytes) != said.rescue)
            return whole ? differs(said.rescue, ours.bytes) : structure;
        if (base.found == host::WholeRead::kMissing) return "its base file is gone";
        if (base.found != host::WholeRead::kRead || !base.whole)
            return "its base file cannot be read";
        if (record_line("base", base.bytes) != said.base)
            return "its base file is not as written (" + differs(said.base, base.bytes) + ")";
        read.base_known = true;
    }
    Units units;
    if (!kind.split(ours.bytes, units)) return "is no file of its kind";
    read.ours = ours.bytes;
    read.base = read.base_known ? base.bytes : std::string();
    return "";
}

}  // namespace

bool data_file_load(DataFile& file, const char* path, const FileKind& kind, std::string& bytes) {
    file = DataFile{};
    file.path = path;
    bytes.clear();
    if (!g_only_reading) host::remove_stale_temporaries(path);
    host::WholeRead read = host::file_read_whole(path, kind.limit);
    file.exists = read.found != host::WholeRead::kMissing;
    if (read.found == host::WholeRead::kRefused) {
        file.refused = true;
        // Told as "it ...": a kind of file says what it is, a system error why it is unread.
        file.reason =
            read.reason.starts_with("is ") ? read.reason : "cannot be read (" + read.reason + ")";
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
        std::string content(ours);
        const bool changed =
            now.found == host::WholeRead::kRead && (!file.base_known || now.bytes != file.base);
        if (changed) {
            if (!merge_versions(kind, file, ours, now.bytes, content)) {
                result.reason = "was changed elsewhere in a way that cannot be merged";
                return result;
            }
            result.merged = true;
        }
        // A file that the next load could not read whole would be held in part from then on.
        if (content.size() > kind.limit) {
            result.reason = (result.merged ? "would grow past " : "would be larger than ") +
                            std::to_string(kind.limit) + " bytes with these changes";
            return result;
        }
        host::PendingSave pending;
        if (!host::save_prepare(path, content, kind.read_only, pending, result.reason))
            return result;
        // A rewrite in place can be cut short: the new bytes are kept elsewhere until it is done.
        std::string copy;
        if (pending.in_place()) {
            copy = write_rescue_file(file.path, content, now.bytes);
            if (copy.empty()) {
                result.reason = "cannot be replaced, and no copy could be kept elsewhere";
                return result;
            }
        }
        const host::WholeRead again = host::file_read_whole(path, kind.limit);
        if (!same_read(now, again) && round < kSaveRounds) {
            if (!copy.empty()) remove_rescue_file(copy);
            continue;
        }
        if (!host::save_commit(pending, result.reason)) return result;
        if (!copy.empty()) remove_rescue_file(copy);
        file.base = content;
        file.base_known = true;
        result.written = std::move(content);
        result.ok = true;
        return result;
    }
}

std::string write_rescue_file(const std::string& path, std::string_view ours,
                              std::string_view base) {
    const std::string record = rescue_record(ours, base);
    for (const RescuePlace& place : rescue_places(path)) {
        if (place.made_when_written && !host::folder_make(place.folder)) continue;
        for (int number = 0; number < kRescueNames; ++number) {
            const std::string name = rescue_name(place, number);
            if (host::name_taken(name)) continue;
            // A base or record left by a rescue file that was removed, or cut short while being
            // written, belongs to no rescue file now. Both are in place before the rescue file
            // appears, so that it is never seen without them.
            for (const char* side : kSidecars) host::file_remove(name + side);
            if (!host::file_write_new(name + ".base", base) ||
                !host::file_write_new(name + ".check", record)) {
                if (errno == EEXIST) continue;  // another writer's, made just now
                for (const char* side : kSidecars) host::file_remove(name + side);
                break;
            }
            if (host::file_write_new(name, ours)) return name;
            const int error = errno;
            if (error == EEXIST) continue;  // taken meanwhile, with a base and record of its own
            for (const char* side : kSidecars) host::file_remove(name + side);
            break;
        }
    }
    return "";
}

void remove_rescue_file(const std::string& rescue) {
    host::file_remove(rescue);
    for (const char* side : kSidecars) host::file_remove(rescue + side);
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

RescueCheck check_rescue_file(const std::string& rescue, const FileKind& kind) {
    RescueRead read;
    RescueCheck check;
    check.damage = read_rescue(rescue, kind, read);
    check.sound = check.damage.empty();
    return check;
}

std::string put_rescue_file_aside(const std::string& rescue) {
    for (int number = 0; number < kRescueNames; ++number) {
        std::string aside = rescue + ".damaged";
        if (number > 0) aside += "." + std::to_string(number);
        if (!host::file_move_new(rescue, aside)) {
            if (errno == EEXIST) continue;
            return "";
        }
        // The base and record go with it; one that cannot stays where it was, unused.
        for (const char* side : kSidecars) host::file_move_new(rescue + side, aside + side);
        return aside;
    }
    return "";
}

bool merge_rescue_file(const std::string& path, const std::string& rescue, const FileKind& kind,
                       std::string& reason) {
    RescueRead read;
    const std::string damage = read_rescue(rescue, kind, read);
    if (!damage.empty()) {
        reason = "its rescue file is damaged (" + damage + ")";
        return false;
    }
    DataFile file;
    file.path = path;
    file.base_known = read.base_known;
    file.base = read.base;
    const SaveResult saved = data_file_save(file, read.ours, kind);
    if (!saved.ok) {
        reason = saved.reason;
        return false;
    }
    remove_rescue_file(rescue);
    return true;
}

void note_unsaved_change() {
    g_unsaved = true;
}

bool any_unsaved_change() {
    return g_unsaved;
}

void data_files_only_read(bool only_reading) {
    g_only_reading = only_reading;
}

void data_files_reset() {
    g_unsaved = false;
    g_only_reading = false;
}
