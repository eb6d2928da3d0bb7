// Three-way merges of units: nothing either side added is lost, nothing removed comes back,
// nothing both sides did alike is doubled.
#include "merge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <string>

namespace {

// One merge and its outcome. The units of merged are compared in order as well as in number: those
// kept from theirs come first, in their order, then what ours adds.
struct MergeCase {
    const char* name;
    Units base, ours, theirs;
    Units merged;
};

class MergeTest : public testing::TestWithParam<MergeCase> {};

TEST_P(MergeTest, GivesTheirsLessOurRemovalsPlusOurAdditions) {
    const MergeCase& c = GetParam();
    EXPECT_EQ(merge_units(&c.base, c.ours, c.theirs), c.merged);
}

// Where the sides pull the count of a unit opposite ways, both changes apply.
// DuplicatesCountOneByOne: base has a twice, ours adds one and theirs drops one, so 3 + 1 - 2 = 2
// remain. RemovedHereWhileDoubledThere: 0 + 2 - 1 = 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, MergeTest,
    testing::Values(
        MergeCase{"NothingChangedHere", {"a", "b"}, {"a", "b"}, {"b", "c"}, {"b", "c"}},
        MergeCase{"NothingChangedThere", {"a", "b"}, {"a", "c"}, {"a", "b"}, {"a", "c"}},
        MergeCase{"BothAddedOthers", {"a"}, {"a", "x"}, {"a", "y"}, {"a", "y", "x"}},
        MergeCase{"BothAddedTheSame", {"a"}, {"a", "x"}, {"x", "a"}, {"x", "a"}},
        MergeCase{"BothRemovedTheSame", {"a", "b"}, {"a"}, {"a"}, {"a"}},
        MergeCase{"AnEditIsARemovalAndAnAddition",
                  {"a", "b"},
                  {"a", "b2"},
                  {"a", "b", "c"},
                  {"a", "c", "b2"}},
        MergeCase{"RemovedHereWhileDoubledThere", {"a"}, {}, {"a", "a"}, {"a"}},
        MergeCase{"DuplicatesCountOneByOne", {"a", "a"}, {"a", "a", "a"}, {"a"}, {"a", "a"}},
        MergeCase{"TheirsEmptiedAndWeAdded", {"a"}, {"a", "b"}, {}, {"b"}}),
    [](const testing::TestParamInfo<MergeCase>& p) { return p.param.name; });

// With no base nothing counts as removed, so a unit appears as often as on the side that has more
// of it: a, once on each side, stays single, while b, twice in ours and once in theirs, comes out
// twice, its second copy after the units of theirs.
TEST(MergeWithoutBase, KeepsEveryUnitOfEitherSideOnce) {
    EXPECT_EQ(merge_units(nullptr, {"a", "b", "b"}, {"c", "a", "b"}), (Units{"c", "a", "b", "b"}));
}

TEST(SameUnits, IgnoresOrderButNotCounts) {
    EXPECT_TRUE(same_units({"a", "b"}, {"b", "a"}));
    EXPECT_FALSE(same_units({"a", "a"}, {"a"}));
    EXPECT_FALSE(same_units({"a", "b"}, {"a", "c"}));
}

// The rule with plain counts, unit by unit: what the merge must give whatever way it finds its
// units.
Units merged_by_counts(const Units* base, const Units& ours, const Units& theirs) {
    std::map<std::string, int> b, o, t, given;
    for (const std::string& u : ours) ++o[u];
    for (const std::string& u : theirs) ++t[u];
    // Without a base the smaller of the two counts stands in for it, so one side is unchanged and
    // the larger count wins: 2 in ours and 1 in theirs give b = 1, hence 2 wanted. A unit found
    // only in theirs has b = 0 by default.
    if (base)
        for (const std::string& u : *base) ++b[u];
    else
        for (const auto& [u, n] : o) b[u] = std::min(n, t[u]);
    Units out;
    for (const Units* side : {&theirs, &ours}) {
        for (const std::string& u : *side) {
            const int bu = b[u], ou = o[u], tu = t[u];
            // An unchanged side yields to the other. When both moved the same way, the count that
            // went further is taken, not the sum: base 0 with 1 and 1 gives 1.
            int wanted = ou == bu                 ? tu
                         : tu == bu               ? ou
                         : (ou > bu) == (tu > bu) ? (ou > bu ? std::max(ou, tu) : std::min(ou, tu))
                                                  : std::max(0, ou + tu - bu);
            // The counts given carry over from theirs to ours, so ours adds only what is still
            // short. Where theirs has too many copies, its later ones are dropped.
            if (given[u] < wanted) {
                ++given[u];
                out.push_back(u);
            }
        }
    }
    return out;
}

// Versions made from one another by random removals, additions, duplicates and moves, with
// few distinct units so that they repeat.
TEST(MergeOfRandomVersions, GivesWhatTheCountsGive) {
    std::mt19937 random(1221);
    // Takes its units by value, so base stays as it was for the second version. The generator is
    // captured by reference, so each call goes on in the sequence and makes other changes.
    const auto changed = [&](Units units) {
        for (int n = static_cast<int>(random() % 6); n > 0; --n) {
            // The modulo needs a non-empty list. Index 0 of an empty one is still a valid place
            // for the insertion, which has no check of its own.
            const std::size_t at = units.empty() ? 0 : random() % units.size();
            switch (random() % 4) {
                case 0:
                    if (!units.empty()) units.erase(units.begin() + static_cast<long>(at));
                    break;
                case 1:
                    units.insert(units.begin() + static_cast<long>(at),
                                 std::to_string(random() % 9));
                    break;
                case 2:
                    if (!units.empty()) units.push_back(units[at]);
                    break;
                default:
                    if (!units.empty()) std::swap(units[at], units.back());
                    break;
            }
        }
        return units;
    };
    for (int round = 0; round < 2000; ++round) {
        Units base;
        for (int n = static_cast<int>(random() % 12); n > 0; --n)
            base.push_back(std::to_string(random() % 9));
        const Units ours = changed(base), theirs = changed(base);
        ASSERT_EQ(merge_units(&base, ours, theirs), merged_by_counts(&base, ours, theirs));
        ASSERT_EQ(merge_units(nullptr, ours, theirs), merged_by_counts(nullptr, ours, theirs));
        const auto sorted = [](Units units) {
            std::sort(units.begin(), units.end());
            return units;
        };
        Units shuffled = ours;
        std::shuffle(shuffled.begin(), shuffled.end(), random);
        ASSERT_TRUE(same_units(ours, shuffled));
        ASSERT_EQ(same_units(ours, theirs), sorted(ours) == sorted(theirs));
    }
}

// A file of a million lines changed on both sides merges well under a second (the bound is
// generous, for a machine shared with other builds; the time is printed).
TEST(MergeOfAMillionLines, TakesAFractionOfASecond) {
    Units base;
    base.reserve(1000000);
    char text[80];
    for (int i = 0; i < 1000000; ++i) {
        // Year, month, day and entry are the digits of i, so no two lines are alike: i = 500000
        // gives "2034/05/29 entry 0". With the padding and the line end each has 80 bytes.
        std::snprintf(text, sizeof text, "%04d/%02d/%02d entry %d", 1900 + i / 3720,
                      i / 310 % 12 + 1, i / 10 % 31 + 1, i % 10);
        std::string line = text;
        line.resize(78, ' ');
        base.push_back(line + "\r\n");
    }
    Units ours = base, theirs = base;
    ours[500000] = std::string(78, 'o') + "\r\n";
    theirs.erase(theirs.begin() + 10);
    theirs.push_back(std::string(78, 't') + "\r\n");
    const auto started = std::chrono::steady_clock::now();
    const Units merged = merge_units(&base, ours, theirs);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("merge of 1,000,000 lines: %.3f s\n", seconds);
    Units expected = theirs;
    expected.erase(std::find(expected.begin(), expected.end(), base[500000]));
    expected.push_back(ours[500000]);
    EXPECT_TRUE(merged == expected);
    EXPECT_LT(seconds, 2.0);
}

}  // namespace
