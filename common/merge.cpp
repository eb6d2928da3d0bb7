#include "merge.h"

#include <algorithm>
#include <map>

namespace {

using Counts = std::map<std::string_view, int>;

Counts count(const Units& units) {
    Counts c;
    for (const std::string& u : units) ++c[u];
    return c;
}

int count_of(const Counts& c, std::string_view unit) {
    const auto it = c.find(unit);
    return it == c.end() ? 0 : it->second;
}

// How many of a unit the result holds: a side that left the base's count as it was takes
// the other side's; when both changed it in the same direction the larger change counts once,
// in opposite directions both changes apply.
int merged_count(int b, int o, int t) {
    if (o == b) return t;
    if (t == b) return o;
    if ((o > b) == (t > b)) return o > b ? std::max(o, t) : std::min(o, t);
    return std::max(0, o + t - b);
}

}  // namespace

Units merge_units(const Units* base, const Units& ours, const Units& theirs) {
    const Counts o = count(ours);
    const Counts t = count(theirs);
    Counts b;
    if (base) {
        b = count(*base);
    } else {
        // Without a base, what both sides hold is taken as what they started from.
        for (const auto& [unit, n] : o) b[unit] = std::min(n, count_of(t, unit));
    }
    Counts wanted;
    for (const Counts* side : {&o, &t, static_cast<const Counts*>(&b)})
        for (const auto& entry : *side)
            wanted[entry.first] = merged_count(count_of(b, entry.first), count_of(o, entry.first),
                                               count_of(t, entry.first));
    Units out;
    Counts given;
    for (const Units* side : {&theirs, &ours}) {
        for (const std::string& u : *side) {
            int& n = given[u];
            if (n >= count_of(wanted, u)) continue;
            ++n;
            out.push_back(u);
        }
    }
    return out;
}

bool same_units(const Units& a, const Units& b) {
    return a.size() == b.size() && count(a) == count(b);
}
