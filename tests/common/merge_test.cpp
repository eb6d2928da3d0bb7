// Three-way merges of units: nothing either side added is lost, nothing removed comes back,
// nothing both sides did alike is doubled.
#include "merge.h"

#include <gtest/gtest.h>

namespace {

struct MergeCase {
    const char* name;
    Units base, ours, theirs;
    Units merged;
};

class MergeTest : public testing::TestWithParam<MergeCase> {};

// The expected lists follow theirs' order, with our additions at the end. In the edit case we
// dropped "b" and added "b2", so theirs {a, b, c} becomes {a, c, b2}.
TEST_P(MergeTest, GivesTheirsLessOurRemovalsPlusOurAdditions) {
    const MergeCase& c = GetParam();
    EXPECT_EQ(merge_units(&c.base, c.ours, c.theirs), c.merged);
}

// Equal units are counted, not treated as a set. With base {a, a}, ours {a, a, a} and theirs {a},
// our one extra "a" joins their one and gives two. A removal takes out one copy, so {a, a} there
// loses one "a".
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

// Without a base nothing can count as removed, so the larger count wins: "b" is there twice in
// ours and once in theirs, and stays twice.
TEST(MergeWithoutBase, KeepsEveryUnitOfEitherSideOnce) {
    EXPECT_EQ(merge_units(nullptr, {"a", "b", "b"}, {"c", "a", "b"}), (Units{"c", "a", "b", "b"}));
}

TEST(SameUnits, IgnoresOrderButNotCounts) {
    EXPECT_TRUE(same_units({"a", "b"}, {"b", "a"}));
    EXPECT_FALSE(same_units({"a", "a"}, {"a"}));
    EXPECT_FALSE(same_units({"a", "b"}, {"a", "c"}));
}

}  // namespace
