#include "merge.h"

#include <algorithm>
#include <cstdint>
#include <functional>

namespace {

// How often a unit is in each version, and how many of it the result holds so far.
struct Tally {
    int base = 0;
    int ours = 0;
    int theirs = 0;
    int given = 0;
};

// How many of a unit the result holds: a side that left the base's count as it was takes
// the other side's; when both changed it in the same direction the larger change counts once,
// in opposite directions both changes apply.
int merged_count(const Tally& t) {
    const int b = t.base, o = t.ours, th = t.theirs;
    if (o == b) return th;
    if (th == b) return o;
    if ((o > b) == (th > b)) return o > b ? std::max(o, th) : std::min(o, th);
    return std::max(0, o + th - b);
}

// The distinct units of the versions, numbered from 0 as they are first seen: a table open
// to its hashes, which a file of a million lines fills in a fraction of a second.
class UnitNumbers {
  public:
    explicit UnitNumbers(std::size_t expected) {
        std::size_t size = 16;
        while (size < 2 * expected) size *= 2;
        slots_.resize(size);
    }

    int number(std::string_view unit) {
        const std::size_t hash = std::hash<std::string_view>{}(unit);
        const std::uint32_t tag = tag_of(hash);
        for (std::size_t at = hash & mask();; at = (at + 1) & mask()) {
            const Slot slot = slots_[at];
            if (slot.tag == 0) return add(unit, hash, at);
            if (slot.tag == tag && units_[slot.number] == unit)
                return static_cast<int>(slot.number);
        }
    }

  private:
    struct Slot {
        std::uint32_t tag = 0;  // 0: empty
        std::uint32_t number = 0;
    };

    static std::uint32_t tag_of(std::size_t hash) {
        return static_cast<std::uint32_t>(hash >> 32) | 1u;
    }
    std::size_t mask() const { return slots_.size() - 1; }

    int add(std::string_view unit, std::size_t hash, std::size_t at) {
        const auto number = static_cast<std::uint32_t>(units_.size());
        units_.push_back(unit);
        hashes_.push_back(hash);
        slots_[at] = {tag_of(hash), number};
        // At most half full, so that a search ends after a probe or two.
        if (2 * units_.size() > slots_.size()) grow();
        return static_cast<int>(number);
    }

    void grow() {
        slots_.assign(2 * slots_.size(), Slot{});
        for (std::size_t n = 0; n < units_.size(); ++n) {
            std::size_t at = hashes_[n] & mask();
            while (slots_[at].tag != 0) at = (at + 1) & mask();
            slots_[at] = {tag_of(hashes_[n]), static_cast<std::uint32_t>(n)};
        }
    }

    std::vector<Slot> slots_;
    std::vector<std::string_view> units_;
    std::vector<std::size_t> hashes_;
};

// The units of the three versions as numbers, with each number's tally.
struct Numbered {
    std::vector<int> ours, theirs;
    std::vector<Tally> tallies;
};

Numbered number_versions(const Units* base, const Units& ours, const Units& theirs) {
    UnitNumbers numbers(std::max(ours.size(), theirs.size()));
    Numbered n;
    const auto count = [&](int number, int Tally::*side) {
        if (static_cast<std::size_t>(number) == n.tallies.size()) n.tallies.emplace_back();
        ++(n.tallies[static_cast<std::size_t>(number)].*side);
    };
    // Where in ours each unit first is.
    std::vector<std::size_t> first_in_ours;
    n.ours.reserve(ours.size());
    for (std::size_t i = 0; i < ours.size(); ++i) {
        const int number = numbers.number(ours[i]);
        if (static_cast<std::size_t>(number) == first_in_ours.size()) first_in_ours.push_back(i);
        n.ours.push_back(number);
        count(number, &Tally::ours);
    }
    // The other versions hold mostly ours' units in ours' order: a unit equal to the one ours
    // holds at the place reached needs no search, and one found by a search sets the place.
    const auto number_along_ours = [&](const Units& units, int Tally::*side) {
        std::vector<int> found;
        found.reserve(units.size());
        std::size_t along = 0;
        for (const std::string& u : units) {
            int number;
            if (along < ours.size() && u == ours[along]) {
                number = n.ours[along++];
            } else {
                number = numbers.number(u);
                if (static_cast<std::size_t>(number) < first_in_ours.size())
                    along = first_in_ours[static_cast<std::size_t>(number)] + 1;
            }
            count(number, side);
            found.push_back(number);
        }
        return found;
    };
    n.theirs = number_along_ours(theirs, &Tally::theirs);
    if (base) {
        number_along_ours(*base, &Tally::base);
    } else {
        // Without a base, what both sides hold is taken as what they started from.
        for (Tally& t : n.tallies) t.base = std::min(t.ours, t.theirs);
    }
    return n;
}

}  // namespace

Units merge_units(const Units* base, const Units& ours, const Units& theirs) {
    Numbered n = number_versions(base, ours, theirs);
    Units out;
    out.reserve(std::max(ours.size(), theirs.size()));
    for (const auto& [units, numbers] :
         {std::pair{&theirs, &n.theirs}, std::pair{&ours, &n.ours}}) {
        for (std::size_t i = 0; i < units->size(); ++i) {
            Tally& t = n.tallies[static_cast<std::size_t>((*numbers)[i])];
            if (t.given >= merged_count(t)) continue;
            ++t.given;
            out.push_back((*units)[i]);
        }
    }
    return out;
}

bool same_units(const Units& a, const Units& b) {
    if (a.size() != b.size()) return false;
    const Numbered n = number_versions(nullptr, a, b);
    return std::all_of(n.tallies.begin(), n.tallies.end(),
                       [](const Tally& t) { return t.ours == t.theirs; });
}
