// An item's file:
//
//   zk-original 1
//   file:/home/u/.local/share/zk/ZKM_SCHE.DAT
//   uid:UID
//   folder:/home/u/.calendars/zk      (for an item synced with a folder)
//   name:UID.ics
//   unit:UNIT-HASH KEY-HASH OCCURRENCE
//   ...
//   text:BYTES
//   the original's bytes
//
// named by the hash of its UID. A file that reads otherwise is passed over: its item is then
// only exported in the form the organiser gives it.
#include "item_originals.h"

#include <charconv>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "content_lines.h"
#include "exchange_files.h"
#include "host.h"
#include "item_folder.h"

namespace {

// The line break is part of the mark, so a first line that merely begins with these characters
// does not match.
constexpr char kMagic[] = "zk-original 1\n";
constexpr char kExtension[] = ".item";

// The next "name:value" line of text, taken off it; false at the end or when the line is
// another.
bool take_line(std::string_view& text, std::string_view name, std::string_view& value) {
    const std::size_t end = text.find('\n');
    // The index stays inside text: a line break was found and name holds none, so at the latest
    // text[name.size()] is that break. On false text is untouched, which lets parse_item try an
    // optional line and go on with the next.
    if (end == std::string_view::npos || !text.starts_with(name) || text[name.size()] != ':')
        return false;
    value = text.substr(name.size() + 1, end - name.size() - 1);
    text.remove_prefix(end + 1);
    return true;
}

// Reads the lines in the order item_bytes writes them. On false, item may be partly filled and is
// to be thrown away.
bool parse_item(std::string_view text, OriginalItem& item) {
    if (!text.starts_with(kMagic)) return false;
    text.remove_prefix(sizeof kMagic - 1);
    std::string_view value;
    // The file line has to be there, but its value is not used.
    if (!take_line(text, "file", value) || !take_line(text, "uid", value)) return false;
    item.uid = value;
    if (take_line(text, "folder", value)) {
        item.folder = value;
        if (!take_line(text, "name", value)) return false;
        item.name = value;
    }
    while (take_line(text, "unit", value)) {
        // The hashes end at the first and second space and the occurrence is the rest, so it may
        // hold spaces itself. Without a first space, first + 1 wraps round to 0 and the second
        // search finds nothing either.
        const std::size_t first = value.find(' ');
        const std::size_t second = value.find(' ', first + 1);
        if (first == std::string_view::npos || second == std::string_view::npos) return false;
        item.units.push_back({std::string(value.substr(0, first)),
                              std::string(value.substr(first + 1, second - first - 1)),
                              std::string(value.substr(second + 1))});
    }
    std::size_t size = 0;
    // The count must equal the bytes that are left, so a file cut short or with something added is
    // refused.
    if (!take_line(text, "text", value) ||
        std::from_chars(value.data(), value.data() + value.size(), size).ec != std::errc() ||
        size != text.size())
        return false;
    item.text = text;
    return !item.units.empty();
}

// The counterpart of parse_item: a line added or moved here has to change there too. The text goes
// last and unescaped, as its length is given; a name without a folder is not written.
std::string item_bytes(const std::string& data_file, const OriginalItem& item) {
    std::string out = kMagic;
    out += "file:" + data_file + "\nuid:" + item.uid + "\n";
    if (!item.folder.empty()) out += "folder:" + item.folder + "\nname:" + item.name + "\n";
    for (const OriginalUnit& unit : item.units)
        out += "unit:" + unit.unit_hash + " " + unit.key_hash + " " + unit.occurrence + "\n";
    out += "text:" + std::to_string(item.text.size()) + "\n" + item.text;
    return out;
}

std::string without_photos(std::string_view text) {
    ContentLines lines(text);
    // Backwards, so that erasing a line does not shift those still to be looked at.
    for (std::size_t i = lines.lines().size(); i-- > 0;)
        if (property_name(lines.lines()[i].text) == "PHOTO") lines.erase(i);
    return lines.text();
}

// A UID, a folder and a name are one line of the file each; one with a line break is not kept.
bool one_line(const std::string& text) {
    return text.find_first_of("\r\n") == std::string::npos;
}

}  // namespace

// The folder is named by the hash of the absolute path, so a data file given by a relative path
// finds the same originals, and two data files do not mix theirs.
ItemOriginals::ItemOriginals(const std::string& data_file)
    : data_file_(host::absolute_path(data_file)),
      folder_(host::state_dir() + "/items/" + content_hash(data_file_)) {
    for (const std::string& name : host::folder_entries(folder_)) {
        if (!name.ends_with(kExtension)) continue;
        // The extra 4096 bytes are room for the lines above the text.
        const host::WholeRead read =
            host::file_read_whole((folder_ + "/" + name).c_str(), kLargestOriginal + 4096);
        OriginalItem item;
        // The name has to match the UID inside, since save works out the file to write or remove
        // from the UID alone; a renamed copy is passed over.
        if (read.found == host::WholeRead::kRead && read.whole && parse_item(read.bytes, item) &&
            name == content_hash(item.uid) + kExtension)
            items_[item.uid] = std::move(item);
    }
}

bool ItemOriginals::keep(OriginalItem item) {
    if (item.uid.empty() || !one_line(item.uid) || !one_line(item.folder) || !one_line(item.name) ||
        item.units.empty())
        return false;
    // Photos are given up only when the text is too long with them; if it is still too long after
    // that, the item is refused and an earlier one under its UID stays.
    if (item.text.size() > kLargestOriginal) item.text = without_photos(item.text);
    if (item.text.size() > kLargestOriginal) return false;
    const auto it = items_.find(item.uid);
    if (it != items_.end() && it->second.text == item.text &&
        it->second.units.size() == item.units.size()) {
        // The same text with the same unit hashes and occurrences in the same order leaves items_
        // and changed_ alone, so an import repeated without changes writes nothing.
        bool same = true;
        for (std::size_t i = 0; i < item.units.size() && same; ++i)
            same = it->second.units[i].unit_hash == item.units[i].unit_hash &&
                   it->second.units[i].occurrence == item.units[i].occurrence;
        if (same) return true;
    }
    // In changed_ true stands for a file to write and false for one to remove. The last call for a
    // UID wins: keep followed by forget leaves false.
    changed_[item.uid] = true;
    items_[item.uid] = std::move(item);
    return true;
}

void ItemOriginals::forget(const std::string& uid) {
    const std::string kept = uid;  // uid may be the item's own
    // A UID that is not held leaves no mark in changed_.
    if (items_.erase(kept) > 0) changed_[kept] = false;
}

// Every file staged, then all made durable in one pass: an import of thousands of items waits
// for the disk once.
bool ItemOriginals::save(std::string& reason) {
    if (changed_.empty()) return true;
    bool any_written = false;
    for (const auto& [uid, written] : changed_) any_written = any_written || written;
    std::string error;
    // With removals only and no folder, there is no file left to remove, so the folder need not be
    // opened.
    if (!any_written && !host::folder_exists(folder_, error)) {
        changed_.clear();
        return true;
    }
    host::ItemFolder folder;
    if (!folder.open(folder_, error)) {
        reason = folder_ + ": " + error;
        return false;
    }
    for (const auto& [uid, written] : changed_) {
        const std::string name = content_hash(uid) + kExtension;
        // at() finds the item of each true mark, since forget sets the mark to false whenever it
        // takes an item out.
        const bool done = written
                              ? folder.stage(name, item_bytes(data_file_, items_.at(uid)), error)
                              : folder.remove(name, error);
        if (!done) {
            reason = folder_ + "/" + name + ": " + error;
            return false;
        }
    }
    // Only the first failure is reported.
    for (const host::ItemFolder::Failed& failed : folder.commit()) {
        reason = folder_ + "/" + failed.name + ": " + failed.reason;
        return false;
    }
    // Cleared only when everything is in place. The failing returns above keep all the marks, so
    // the next save goes through every change again.
    changed_.clear();
    return true;
}

// True when none of the item's units was found, neither as it was nor edited. Both vectors have
// one place per unit, and parse_item and keep refuse items without units.
bool OriginalClaim::gone() const {
    for (std::size_t i = 0; i < unchanged.size(); ++i)
        if (unchanged[i] >= 0 || edited[i] >= 0) return false;
    return true;
}

// Matches units by their full hash first, then the rest by key. Say an original has units (H1, K1)
// and (H2, K2), and here stand 0: (H1, K1) and 1: (H9, K2). Then unchanged is {0, -1}, edited is
// {-1, 1}, and claimed_by is {0, 0} if this is claim 0. A unit that belongs to no original keeps
// -1.
std::vector<OriginalClaim> claim_units(const ItemOriginals& originals,
                                       const std::vector<HereUnit>& units_here,
                                       std::vector<int>& claimed_by) {
    claimed_by.assign(units_here.size(), -1);
    std::unordered_multimap<std::string, int> by_unit, by_key;
    for (int i = static_cast<int>(units_here.size()); i-- > 0;) {
        by_unit.emplace(units_here[i].unit_hash, i);
        by_key.emplace(units_here[i].key_hash, i);
    }
    // The lowest free index with the hash, or -1. The whole range is searched because the multimap
    // promises no order; equal units are thus handed out from the first to the last, each once.
    const auto first_free = [&](const auto& map, const std::string& hash, const auto& usable) {
        const auto [from, to] = map.equal_range(hash);
        int found = -1;
        for (auto it = from; it != to; ++it)
            if (claimed_by[it->second] < 0 && usable(it->second) &&
                (found < 0 || it->second < found))
                found = it->second;
        return found;
    };
    const auto any = [](int) { return true; };
    std::vector<OriginalClaim> claims;
    for (const auto& [uid, item] : originals.items()) {
        // The claim points at the item inside originals, so claims are good only while originals
        // keeps that item unchanged.
        OriginalClaim claim{&item, std::vector<int>(item.units.size(), -1),
                            std::vector<int>(item.units.size(), -1)};
        // Taken before the push_back, so it is the place this claim will have in the result.
        const int index = static_cast<int>(claims.size());
        for (std::size_t u = 0; u < item.units.size(); ++u) {
            const int here = first_free(by_unit, item.units[u].unit_hash, any);
            if (here < 0) continue;
            claim.unchanged[u] = here;
            claimed_by[here] = index;
        }
        claims.push_back(std::move(claim));
    }
    // An edit is a unit no original holds as it is.
    std::unordered_set<std::string> held;
    for (const auto& [uid, item] : originals.items())
        for (const OriginalUnit& unit : item.units) held.insert(unit.unit_hash);
    // Keeps a surplus copy from passing for an edit: with two equal units here and one in the
    // originals, the second copy stays unclaimed even if another unit has its key.
    const auto unheld = [&](int here) { return !held.contains(units_here[here].unit_hash); };
    for (std::size_t c = 0; c < claims.size(); ++c) {
        OriginalClaim& claim = claims[c];
        for (std::size_t u = 0; u < claim.item->units.size(); ++u) {
            // A unit found as it was is not looked for again, so at most one of unchanged[u] and
            // edited[u] is set.
            if (claim.unchanged[u] >= 0) continue;
            const int here = first_free(by_key, claim.item->units[u].key_hash, unheld);
            if (here < 0) continue;
            claim.edited[u] = here;
            claimed_by[here] = static_cast<int>(c);
        }
    }
    return claims;
}
