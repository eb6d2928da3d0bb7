// The items an import took from other programs' files, as those files gave them: kept in
// $XDG_STATE_HOME/zk/items (folder 0700, files 0600), one folder per data file and one file per
// item, so that an export writes an item back whole with only the edits made here, under its
// own UID. What the item became here is known by the hashes of its units (a line, a record):
// a unit that is still there is the item unchanged, one gone while a unit of its key appeared
// is the item edited, an item with none of its units left was removed here.
#pragma once

#include <map>
#include <string>
#include <vector>

struct OriginalUnit {
    std::string unit_hash;   // of the unit's bytes
    std::string key_hash;    // of what an edit leaves as it was
    std::string occurrence;  // which part of the item it is; empty for an item of one unit
};

struct OriginalItem {
    std::string uid;
    std::vector<OriginalUnit> units;
    std::string text;  // the item's file, as the import read it or the last sync left it
    // For an item a sync keeps in step with a folder: the folder and the item's file there.
    std::string folder, name;
};

// An original is kept up to this size: a card's photo beyond it is not.
constexpr std::size_t kLargestOriginal = std::size_t{1} << 20;

class ItemOriginals {
  public:
    // The originals of the items of the data file at path; nothing is made by reading.
    explicit ItemOriginals(const std::string& data_file);

    const std::map<std::string, OriginalItem>& items() const { return items_; }

    // Keeps item in place of the one of its UID; a text beyond kLargestOriginal loses its
    // PHOTO, and is not kept at all when it is still too long. false when it is not kept.
    bool keep(OriginalItem item);
    void forget(const std::string& uid);

    // Writes the items kept and removes those forgotten since the load; the folder is made
    // only when there is an item to write. false with the reason.
    bool save(std::string& reason);

  private:
    std::string data_file_, folder_;
    std::map<std::string, OriginalItem> items_;
    std::map<std::string, bool> changed_;  // by UID: true written, false removed
};

// What of each original item is still here. units_here are the units of the data file, each
// as its unit and key hash.
struct HereUnit {
    std::string unit_hash, key_hash;
};
struct OriginalClaim {
    const OriginalItem* item;
    // For each unit of the item, the unit here that is it unchanged, or -1.
    std::vector<int> unchanged;
    // For each unit of the item that is not here unchanged, the unit here of its key that no
    // original holds, taken for it edited; or -1.
    std::vector<int> edited;
    bool gone() const;  // none of its units here, unchanged or edited
};
// The claims, in UID order; claimed_by gets for each unit here the index of the claim that
// holds it, or -1 for a unit that came from no original.
std::vector<OriginalClaim> claim_units(const ItemOriginals& originals,
                                       const std::vector<HereUnit>& units_here,
                                       std::vector<int>& claimed_by);
