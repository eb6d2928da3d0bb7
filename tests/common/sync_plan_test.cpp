// The decisions of a two-way sync, carried out on a small model of both sides: items here are
// texts whose first word is their key ("5 dentist" is on the 5th), a file there holds the text
// of the item it maps to. Every case ends with a second sync that has nothing left to do.
#include "sync_plan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr char kExtension[] = ".ics";
// A file no reader understands.
constexpr char kDamaged[] = "BAD";
// An item of a file here that is never written ("!12/24 xmas"); a file of one maps to no
// item here, and pairs with it by its text.
constexpr char kReadOnly = '!';
// A file of an item that cannot be held here.
constexpr char kUnheld[] = "?";
// What follows it in a file is not held here ("5 dentist|alarm").
constexpr char kNotHeld = '|';

SyncUnit unit_of(const std::string& text) {
    SyncUnit u;
    u.bytes = text;
    u.key = text.substr(0, text.find(' '));
    u.read_only = text[0] == kReadOnly;
    u.match = u.read_only ? "E" + text : text;
    u.uid = "u-" + std::to_string(std::hash<std::string>{}(text) % 100000);
    return u;
}

SyncFile file_of(const std::string& name, const std::string& text) {
    SyncFile f;
    f.name = name;
    f.hash = content_hash(text);
    f.readable = text != kDamaged;
    if (!f.readable || text == kUnheld) return f;
    if (text[0] == kReadOnly) {
        f.match = "E" + text;
        return f;
    }
    f.unit = f.match = text.substr(0, text.find(kNotHeld));
    f.key = text.substr(0, text.find(' '));
    return f;
}

std::string counts_text(const SyncCounts& c, int left) {
    return "here +" + std::to_string(c.added_here) + " ~" + std::to_string(c.changed_here) + " -" +
           std::to_string(c.removed_here) + ", there +" + std::to_string(c.added_there) + " ~" +
           std::to_string(c.changed_there) + " -" + std::to_string(c.removed_there) + ", twice " +
           std::to_string(c.kept_twice) + ", refused " + std::to_string(c.refused) + ", left " +
           std::to_string(left);
}

// Both sides and the status, and a sync carried out on them as the programs do.
struct World {
    std::vector<std::string> here;
    std::map<std::string, std::string> there;  // file name: text
    std::vector<SyncRecord> status;

    std::string sync() {
        std::vector<SyncUnit> units;
        for (const std::string& text : here) units.push_back(unit_of(text));
        std::vector<SyncFile> files;
        for (const auto& [name, text] : there) files.push_back(file_of(name, text));
        SyncPlan plan = plan_sync(status, units, files, kExtension);
        for (const SyncPlan::RemoveHere& remove : plan.remove_here)
            here.erase(std::find(here.begin(), here.end(), units[remove.unit].bytes));
        for (const SyncPlan::AddHere& add : plan.add_here) here.push_back(add.unit);
        for (const SyncPlan::WriteThere& write : plan.write_there) {
            SyncRecord& record = *plan.records[write.record].now;
            there[record.name] = units[write.unit].bytes;
            record.file_hash = content_hash(units[write.unit].bytes);
        }
        for (const SyncPlan::RemoveThere& remove : plan.remove_there) there.erase(remove.name);
        status.clear();
        for (const SyncPlan::Record& record : plan.records)
            if (record.now) status.push_back(*record.now);
        return counts_text(plan.counts, plan.left);
    }

    std::vector<std::string> here_sorted() const {
        std::vector<std::string> sorted = here;
        std::sort(sorted.begin(), sorted.end());
        return sorted;
    }
    std::vector<std::string> there_sorted() const {
        std::vector<std::string> texts;
        for (const auto& [name, text] : there) texts.push_back(text);
        std::sort(texts.begin(), texts.end());
        return texts;
    }
    // The file of a text there.
    std::string name_of(const std::string& text) const {
        for (const auto& [name, held] : there)
            if (held == text) return name;
        return "";
    }
};

struct SyncCase {
    const char* name;
    // From a sync that left "5 dentist" and "!12/24 xmas" on both sides: the items here now,
    // the synced files' texts now (empty: removed) and files added there.
    std::vector<std::string> here;
    std::string dentist_there, xmas_there;
    std::vector<std::string> new_there;
    std::string counts;
    std::string in_dentist_file;  // what the dentist's file holds after (empty: removed)
    std::vector<std::string> want_here, want_there;
};

void PrintTo(const SyncCase& c, std::ostream* os) {
    *os << c.name;
}

class SyncPlanTest : public testing::TestWithParam<SyncCase> {};

TEST_P(SyncPlanTest, BringsBothSidesToTheSameItems) {
    const SyncCase& c = GetParam();
    World w{{"5 dentist", "!12/24 xmas"}, {}, {}};
    ASSERT_EQ(w.sync(), "here +0 ~0 -0, there +2 ~0 -0, twice 0, refused 0, left 0");
    const std::string dentist = w.name_of("5 dentist"), xmas = w.name_of("!12/24 xmas");
    w.here = c.here;
    w.there.clear();
    if (!c.dentist_there.empty()) w.there[dentist] = c.dentist_there;
    if (!c.xmas_there.empty()) w.there[xmas] = c.xmas_there;
    for (std::size_t i = 0; i < c.new_there.size(); ++i)
        w.there["phone-" + std::to_string(i) + kExtension] = c.new_there[i];

    EXPECT_EQ(w.sync(), c.counts);
    EXPECT_EQ(w.here_sorted(), c.want_here);
    EXPECT_EQ(w.there_sorted(), c.want_there);
    // An item that stays keeps its file, so the server sees an edit rather than a new item.
    const auto file = w.there.find(dentist);
    EXPECT_EQ(file == w.there.end() ? "" : file->second, c.in_dentist_file);

    EXPECT_EQ(w.sync(), "here +0 ~0 -0, there +0 ~0 -0, twice 0, refused 0, left 0")
        << "a second sync";
    EXPECT_EQ(w.here_sorted(), c.want_here);
    EXPECT_EQ(w.there_sorted(), c.want_there);
}

const std::string kXmas = "!12/24 xmas";

INSTANTIATE_TEST_SUITE_P(
    Cases, SyncPlanTest,
    testing::Values(SyncCase{"Unchanged",
                             {"5 dentist", kXmas},
                             "5 dentist",
                             kXmas,
                             {},
                             "here +0 ~0 -0, there +0 ~0 -0, twice 0, refused 0, left 0",
                             "5 dentist",
                             {kXmas, "5 dentist"},
                             {kXmas, "5 dentist"}},
                    SyncCase{"ChangedHere",
                             {"5 doctor", kXmas},
                             "5 dentist",
                             kXmas,
                             {},
                             "here +0 ~0 -0, there +0 ~1 -0, twice 0, refused 0, left 0",
                             "5 doctor",
                             {kXmas, "5 doctor"},
                             {kXmas, "5 doctor"}},
                    SyncCase{"ChangedHereToAnotherDayIsARemovalAndANewItem",
                             {"6 dentist", kXmas},
                             "5 dentist",
                             kXmas,
                             {},
                             "here +0 ~0 -0, there +1 ~0 -1, twice 0, refused 0, left 0",
                             "",
                             {kXmas, "6 dentist"},
                             {kXmas, "6 dentist"}},
                    SyncCase{"ChangedThere",
                             {"5 dentist", kXmas},
                             "5 doctor",
                             kXmas,
                             {},
                             "here +0 ~1 -0, there +0 ~0 -0, twice 0, refused 0, left 0",
                             "5 doctor",
                             {kXmas, "5 doctor"},
                             {kXmas, "5 doctor"}},
                    SyncCase{"ChangedOnBothSidesKeepsBoth",
                             {"5 doctor", kXmas},
                             "5 nurse",
                             kXmas,
                             {},
                             "here +0 ~0 -0, there +0 ~0 -0, twice 1, refused 0, left 0",
                             "5 nurse",
                             {kXmas, "5 doctor", "5 nurse"},
                             {kXmas, "5 doctor", "5 nurse"}},
                    SyncCase{"ChangedHereAndThereOnlyInWhatIsNotHeldGoesThere",
                             {"5 doctor", kXmas},
                             "5 dentist|alarm",
                             kXmas,
                             {},
                             "here +0 ~0 -0, there +0 ~1 -0, twice 0, refused 0, left 0",
                             "5 doctor",
                             {kXmas, "5 doctor"},
                             {kXmas, "5 doctor"}},
                    SyncCase{"ChangedAlikeOnBothSides",
                             {"5 doctor", kXmas},
                             "5 doctor",
                             kXmas,
                             {},
                             "here +0 ~0 -0, there +0 ~0 -0, twice 0, refused 0, left 0",
                             "5 doctor",
                             {kXmas, "5 doctor"},
                             {kXmas, "5 doctor"}},
                    SyncCase{"RemovedHere",
                             {kXmas},
                             "5 dentist",
                             kXmas,
                             {},
                             "here +0 ~0 -0, there +0 ~0 -1, twice 0, refused 0, left 0",
                             "",
                             {kXmas},
                             {kXmas}},
                    SyncCase{"RemovedThere",
                             {"5 dentist", kXmas},
                             "",
                             kXmas,
                             {},
                             "here +0 ~0 -1, there +0 ~0 -0, twice 0, refused 0, left 0",
                             "",
                             {kXmas},
                             {kXmas}},
                    SyncCase{"RemovedHereChangedThereComesBack",
                             {kXmas},
                             "5 nurse",
                             kXmas,
                             {},
                             "here +1 ~0 -0, there +0 ~0 -0, twice 0, refused 0, left 0",
                             "5 nurse",
                             {kXmas, "5 nurse"},
                             {kXmas, "5 nurse"}},
                    SyncCase{"ChangedHereRemovedThereGoesBack",
                             {"5 doctor", kXmas},
                             "",
                             kXmas,
                             {},
                             "here +0 ~0 -0, there +1 ~0 -0, twice 0, refused 0, left 0",
                             "5 doctor",
                             {kXmas, "5 doctor"},
                             {kXmas, "5 doctor"}},
                    SyncCase{"NewOnEachSide",
                             {"5 dentist", "7 gym", kXmas},
                             "5 dentist",
                             kXmas,
                             {"9 swim"},
                             "here +1 ~0 -0, there +1 ~0 -0, twice 0, refused 0, left 0",
                             "5 dentist",
                             {kXmas, "5 dentist", "7 gym", "9 swim"},
                             {kXmas, "5 dentist", "7 gym", "9 swim"}},
                    SyncCase{"TheSameNewItemOnEachSideIsOne",
                             {"5 dentist", "7 gym", kXmas},
                             "5 dentist",
                             kXmas,
                             {"7 gym"},
                             "here +0 ~0 -0, there +0 ~0 -0, twice 0, refused 0, left 0",
                             "5 dentist",
                             {kXmas, "5 dentist", "7 gym"},
                             {kXmas, "5 dentist", "7 gym"}},
                    SyncCase{"ADamagedFileIsLeftAndItsItemKept",
                             {"5 doctor", kXmas},
                             kDamaged,
                             kXmas,
                             {},
                             "here +0 ~0 -0, there +0 ~0 -0, twice 0, refused 0, left 0",
                             "BAD",
                             {kXmas, "5 doctor"},
                             {kXmas, kDamaged}},
                    SyncCase{"TheReadOnlyFileKeepsItsItemWhenRemovedThere",
                             {"5 dentist", kXmas},
                             "5 dentist",
                             "",
                             {},
                             "here +0 ~0 -0, there +0 ~0 -0, twice 0, refused 0, left 0",
                             "5 dentist",
                             {kXmas, "5 dentist"},
                             {"5 dentist"}},
                    SyncCase{"TheReadOnlyFileIsNotWrittenForAChangeThere",
                             {"5 dentist", kXmas},
                             "5 dentist",
                             "!12/24 xmas eve",
                             {},
                             "here +0 ~0 -0, there +0 ~0 -0, twice 0, refused 0, left 0",
                             "5 dentist",
                             {kXmas, "5 dentist"},
                             {"!12/24 xmas eve", "5 dentist"}},
                    SyncCase{"AChangeInTheReadOnlyFileGoesThere",
                             {"5 dentist", "!12/24 xmas eve"},
                             "5 dentist",
                             kXmas,
                             {},
                             "here +0 ~0 -0, there +0 ~1 -0, twice 0, refused 0, left 0",
                             "5 dentist",
                             {"!12/24 xmas eve", "5 dentist"},
                             {"!12/24 xmas eve", "5 dentist"}}),
    [](const testing::TestParamInfo<SyncCase>& p) { return p.param.name; });

TEST(SyncPlanFirst, PairsEqualItemsAndCopiesTheRestEachWay) {
    World w{{"5 dentist", "6 party", "6 party", kXmas},
            {{"a.ics", "5 dentist"},
             {"b.ics", "8 swim"},
             {"c.ics", "6 party"},
             {"d.ics", "!1/1 other"},
             {"e.ics", kUnheld}},
            {}};
    EXPECT_EQ(w.sync(), "here +1 ~0 -0, there +2 ~0 -0, twice 0, refused 1, left 1");
    EXPECT_EQ(w.here_sorted(),
              (std::vector<std::string>{kXmas, "5 dentist", "6 party", "6 party", "8 swim"}));
    EXPECT_EQ(w.there_sorted(),
              (std::vector<std::string>{"!1/1 other", kXmas, "5 dentist", "6 party", "6 party",
                                        "8 swim", kUnheld}));
    // Each of the two equal items has a file of its own, and the paired files keep their names.
    EXPECT_EQ(w.there.at("a.ics"), "5 dentist");
    EXPECT_EQ(w.status.size(), 5u);
    // What cannot be held here and what belongs to a read-only file are counted each time, and
    // nothing else happens.
    EXPECT_EQ(w.sync(), "here +0 ~0 -0, there +0 ~0 -0, twice 0, refused 1, left 1");
    EXPECT_EQ(w.there.size(), 7u);
}

TEST(SyncPlanFirst, ANewFileTakesAFreeNameWhenItsOwnIsTaken) {
    World w{{"5 dentist"}, {}, {}};
    const std::string taken = unit_of("5 dentist").uid + kExtension;
    w.there[taken] = "7 other";
    EXPECT_EQ(w.sync(), "here +1 ~0 -0, there +1 ~0 -0, twice 0, refused 0, left 0");
    EXPECT_EQ(w.there.at(taken), "7 other");
    EXPECT_EQ(w.there.size(), 2u);
    EXPECT_EQ(w.name_of("5 dentist"), numbered_uid(unit_of("5 dentist").uid, 2) + kExtension);
}

}  // namespace
