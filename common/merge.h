// Three-way merges of a data file that was changed here and, since it was loaded, elsewhere
// too (a second copy of the program, a synced folder, an editor). A file is a sequence of
// units, lines or records; what ours removed from the base leaves theirs, what ours added is
// added, and a unit both sides added or removed alike counts once: nothing is lost and
// nothing doubled.
#pragma once

#include <string>
#include <string_view>
#include <vector>

using Units = std::vector<std::string>;

// theirs in its order without what ours removed, then what ours added in its order. Without a
// base (nullptr) nothing counts as removed: every unit of either side is kept.
Units merge_units(const Units* base, const Units& ours, const Units& theirs);

// True when both hold the same units, in any order.
bool same_units(const Units& a, const Units& b);
