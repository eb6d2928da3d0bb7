/*
 * Moves items between the two programs and files that others read or write. Going out,
 * write_export puts one text in a file or on standard output, and write_vdir brings a folder in
 * line with a list of items, staging the writes and removals and then committing them. Coming in,
 * read_import_files passes the bytes of each readable file to a callback. The fixed ending of the
 * UIDs made here lets a later run tell its own files from foreign ones. Counts and losses are
 * gathered in plain structs and told in one line on stderr.
 */
#include "exchange_files.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <set>

#include "encoding.h"
#include "host.h"
#include "item_folder.h"
#include "standard_output.h"

namespace {

// Ends each UID made here and, with the extension, its file name. With another value write_vdir
// would leave the files of earlier exports in place, and made_uid would no longer accept their
// UIDs.
constexpr char kUidDomain[] = "@zk-organiser";

bool ends_with(const std::string& name, const std::string& end) {
    return name.size() >= end.size() &&
           name.compare(name.size() - end.size(), end.size(), end) == 0;
}

// The end both summaries share.
void tell_rest(const char* program_counts, int replaced, int refused, const std::string& notes,
               int unreadable) {
    std::fprintf(stderr, "%s, %d characters without a Shift-JIS form written as %s, %d refused%s",
                 program_counts, replaced, pc98::sjis_to_utf8(kNoShiftJis).c_str(), refused,
                 notes.c_str());
    if (unreadable > 0) std::fprintf(stderr, ", %d not read", unreadable);
    std::fprintf(stderr, "\n");
}

void take_whole(const char* program, const std::string& name, const host::WholeRead& read,
                std::size_t limit, int& unreadable, const TakeImportFile& take) {
    if (read.found == host::WholeRead::kRead && read.whole) {
        take(name, read.bytes);
        return;
    }
    // A read that succeeded without being whole is told as too large. take is not called for it,
    // so an importer never mistakes the first part of a file for all of it.
    const std::string reason = read.found == host::WholeRead::kMissing ? host::error_text(ENOENT)
                               : read.whole                            ? read.reason
                                            : "is larger than " + std::to_string(limit) + " bytes";
    std::fprintf(stderr, "%s: cannot read %s: %s\n", program, name.c_str(), reason.c_str());
    ++unreadable;
}

// A file that holds these bytes already is left as it was: a syncer then sends none of the
// unchanged items again, and their files keep their times.
bool holds(const host::ItemFolder& folder, const std::string& name, const std::string& text) {
    // One byte more than the text is enough to show that a file is longer, so a large one need not
    // be read to its end.
    const host::WholeRead read = folder.read(name, text.size() + 1);
    return read.found == host::WholeRead::kRead && read.whole && read.bytes == text;
}

}  // namespace

// FNV-1a: short, stable from one run and one machine to the next.
std::string content_hash(std::string_view bytes) {
    // The product wraps at 64 bits, as the hash requires. Zero padding gives 16 digits for any
    // input, a length item_file_name counts on.
    uint64_t hash = 14695981039346656037ull;
    for (const unsigned char c : bytes) hash = (hash ^ c) * 1099511628211ull;
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return hex;
}

bool write_export(const char* program, const char* path, const std::string& text) {
    if (std::strcmp(path, "-") == 0) return write_standard_output(program, text);
    if (host::file_write_atomic(host::absolute_path(path).c_str(), text.data(), text.size()))
        return true;
    // errno is read straight after the failed write; another call in between could change it.
    std::fprintf(stderr, "%s: cannot write %s: %s\n", program, path,
                 host::error_text(errno).c_str());
    return false;
}

void tell_not_an_item_file(const char* program, const char* folder, const std::string& name,
                           const char* what) {
    std::fprintf(stderr, "%s: %s/%s %s; it is never read or written\n", program, folder,
                 name.c_str(), what);
}

bool write_vdir(const char* program, const char* folder_given, const std::vector<ExportItem>& items,
                const char* extension, const std::vector<std::string>& gone) {
    host::ItemFolder folder;
    std::string reason;
    if (!folder.open(host::absolute_path(folder_given), reason)) {
        std::fprintf(stderr, "%s: cannot open the folder %s: %s\n", program, folder_given,
                     reason.c_str());
        return false;
    }
    std::map<std::string, host::ItemFolder::Kind> present;
    for (const host::ItemFolder::Entry& entry : folder.entries()) present[entry.name] = entry.kind;
    bool ok = true;
    std::set<std::string> written;
    for (const ExportItem& item : items) {
        const std::string name = item_file_name(item.uid, extension);
        // Noted before the write is tried, so that when it fails the item's older file still
        // counts as wanted and is not removed below.
        written.insert(name);
        const auto there = present.find(name);
        if (there != present.end() && there->second != host::ItemFolder::Kind::kFile) {
            tell_not_an_item_file(program, folder_given, name, host::item_kind_text(there->second));
            ok = false;
        } else if (there != present.end() && holds(folder, name, item.text)) {
            continue;
        } else if (!folder.stage(name, item.text, reason)) {
            std::fprintf(stderr, "%s: cannot write %s/%s: %s\n", program, folder_given,
                         name.c_str(), reason.c_str());
            ok = false;
        }
    }
    std::set<std::string> removed;
    for (const std::string& uid : gone) removed.insert(item_file_name(uid, extension));
    // Only a plain file that no current item claims can go, and only if it has the ending of UIDs
    // made here or its name comes from gone. The ending can be compared because item_file_name
    // leaves "@" and "-" unescaped.
    for (const auto& [name, kind] : present)
        if (kind == host::ItemFolder::Kind::kFile && !written.contains(name) &&
            (ends_with(name, kUidDomain + std::string(extension)) || removed.contains(name)))
            folder.remove(name, reason);
    // Failures of stage were told above; those that come up only now are told by file name, and
    // one is enough for false.
    for (const host::ItemFolder::Failed& failed : folder.commit()) {
        std::fprintf(stderr, "%s: cannot write %s/%s: %s\n", program, folder_given,
                     failed.name.c_str(), failed.reason.c_str());
        ok = false;
    }
    return ok;
}

// As vdirsyncer makes its file names: what is safe in any file system and in a URL stays,
// the rest is escaped, so that a UID from elsewhere can never name a path.
std::string item_file_name(const std::string& uid, const char* extension) {
    constexpr std::size_t kLongest = 200;
    std::string name;
    for (const unsigned char c : uid) {
        // A dot is kept except in first place: ".a/b" becomes "%2Ea%2Fb".
        const bool safe = std::isalnum(c) || std::strchr("-_@+=", c) || (c == '.' && !name.empty());
        if (c < 0x80 && safe) {
            name += static_cast<char>(c);
        } else {
            char code[4];
            std::snprintf(code, sizeof code, "%%%02X", c);
            name += code;
        }
    }
    // A name over 200 bytes keeps its first 183; the hyphen and 16 hash digits bring it back to
    // 200, so long UIDs that start alike still differ. The extension comes on top.
    if (name.empty() || name.size() > kLongest)
        name = name.substr(0, kLongest - 17) + "-" + content_hash(uid);
    return name + extension;
}

std::vector<std::string> vdir_names(const std::string& folder, const char* extension) {
    std::vector<std::string> names = host::folder_entries(folder);
    std::erase_if(names, [&](const std::string& name) { return !ends_with(name, extension); });
    std::sort(names.begin(), names.end());
    return names;
}

void read_import_files(const char* program, const char* path, const char* extension,
                       std::size_t limit, int& unreadable, const TakeImportFile& take) {
    if (std::strcmp(path, "-") == 0) {
        take_whole(program, "standard input", host::standard_input_read_whole(limit), limit,
                   unreadable, take);
        return;
    }
    const std::string full = host::absolute_path(path);
    // No entries means that the path is read as a single file. A folder with entries but none of
    // the extension leads to no call of take and no count in unreadable.
    if (host::folder_entries(full).empty()) {
        take_whole(program, full, host::file_read_whole(full.c_str(), limit), limit, unreadable,
                   take);
        return;
    }
    for (const std::string& name : vdir_names(full, extension)) {
        const std::string file = full + "/" + name;
        take_whole(program, file, host::file_read_whole(file.c_str(), limit), limit, unreadable,
                   take);
    }
}

// seen_ counts the uses of each unnumbered UID: the first gives 1 and stays bare, the second gives
// 2. Numbers follow the order of calls, so a new run over the same items needs a new maker.
std::string UidMaker::make(const std::string& kind, const std::string& content) {
    const std::string uid = kind + "-" + content_hash(content) + kUidDomain;
    return numbered_uid(uid, ++seen_[uid]);
}

// The number goes before the domain so that made_uid still accepts the result. A UID without the
// domain gets it at the end: "abc" with 2 becomes "abc-2".
std::string numbered_uid(const std::string& uid, int number) {
    if (number <= 1) return uid;
    const std::size_t at =
        ends_with(uid, kUidDomain) ? uid.size() - std::strlen(kUidDomain) : uid.size();
    return uid.substr(0, at) + "-" + std::to_string(number) + uid.substr(at);
}

// Looks only at the start and the end, so numbered UIDs pass too. No kind may begin with another
// kind and a hyphen, or the two could not be told apart.
bool made_uid(const std::string& uid, const std::string& kind) {
    return uid.starts_with(kind + "-") && ends_with(uid, kUidDomain);
}

void tell_import(const char* program, const ImportCounts& c, const std::string& notes) {
    char counts[200];
    std::snprintf(counts, sizeof counts, "%s: %d added, %d already present", program, c.added,
                  c.present);
    tell_rest(counts, c.replaced, c.refused, notes, c.unreadable);
}

void tell_sync(const char* program, const SyncCounts& c, const std::string& notes) {
    char counts[300];
    std::snprintf(counts, sizeof counts,
                  "%s: here %d added, %d changed, %d removed; there %d added, %d changed, %d "
                  "removed; %d changed on both sides and kept twice",
                  program, c.added_here, c.changed_here, c.removed_here, c.added_there,
                  c.changed_there, c.removed_there, c.kept_twice);
    tell_rest(counts, c.replaced, c.refused, notes, c.unreadable);
}

void Losses::add(const Losses& other) {
    cut += other.cut;
    cancelled += other.cancelled;
    completed += other.completed;
    outside += other.outside;
    for (const auto& [name, count] : other.dropped) dropped[name] += count;
}

// Each count is added by hand; a field new to SyncCounts stays out of the totals until it is added
// here.
void SyncCounts::add(const SyncCounts& o) {
    added_here += o.added_here;
    changed_here += o.changed_here;
    removed_here += o.removed_here;
    added_there += o.added_there;
    changed_there += o.changed_there;
    removed_there += o.removed_there;
    kept_twice += o.kept_twice;
    replaced += o.replaced;
    refused += o.refused;
    unreadable += o.unreadable;
}

// Each part brings its own leading comma, so the result can follow other counts directly. With cut
// 2, cancelled 1 and outside 3 it is ", 2 texts cut, 4 skipped (1 cancelled, 3 outside the
// window)".
std::string told_losses(const Losses& l) {
    std::string told;
    if (l.cut > 0) told += ", " + std::to_string(l.cut) + " texts cut";
    std::string skipped;
    for (const auto& [count, why] :
         {std::pair{l.cancelled, "cancelled"}, std::pair{l.completed, "completed"},
          std::pair{l.outside, "outside the window"}})
        if (count > 0) skipped += (skipped.empty() ? "" : ", ") + std::to_string(count) + " " + why;
    if (!skipped.empty())
        told += ", " + std::to_string(l.cancelled + l.completed + l.outside) + " skipped (" +
                skipped + ")";
    std::string dropped;
    for (const auto& [name, count] : l.dropped)
        dropped += (dropped.empty() ? "" : ", ") + std::to_string(count) + " " + name;
    if (!dropped.empty()) told += ", dropped: " + dropped;
    return told;
}

std::string utc_stamp() {
    return utc_stamp(static_cast<std::int64_t>(std::time(nullptr)));
}

// gmtime_r keeps the local time zone out of the stamp: 0 gives "19700101T000000Z".
std::string utc_stamp(std::int64_t seconds) {
    const std::time_t at = static_cast<std::time_t>(seconds);
    std::tm utc{};
    gmtime_r(&at, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
    return stamp;
}
