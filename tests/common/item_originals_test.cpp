// The originals of imported items: which lines here are each original unchanged, edited or
// gone, and the store in the state folder that keeps them.
#include "item_originals.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/scratch.h"

namespace {

namespace fs = std::filesystem;

OriginalUnit unit(const std::string& bytes, const std::string& key, const std::string& part = "") {
    return {bytes, key, part};
}

TEST(ItemOriginalsTest, LinesHereAreClaimedUnchangedEditedOrNotAtAll) {
    TempHome home;
    home.set_env("XDG_STATE_HOME", (home / "state").c_str());
    ItemOriginals originals(home / "ZKM_SCHE.DAT");
    // A series of three days and two items of one line, all on keys of their own but B's.
    originals.keep(
        {"A", {unit("a1", "d1", "R1"), unit("a2", "d2", "R2"), unit("a3", "d3", "R3")}, "A"});
    originals.keep({"B", {unit("b", "d1")}, "B"});
    originals.keep({"C", {unit("c", "d9")}, "C"});
    const std::vector<HereUnit> here = {
        {"a1", "d1"},   // A's first day as it was
        {"a2x", "d2"},  // A's second day edited
        {"new", "d1"},  // a line on B's and A's first key: B edited
        {"b", "d1"},    // no: B is here unchanged, so "new" is no edit of it
        {"other", "d7"},
    };
    std::vector<int> claimed_by;
    const std::vector<OriginalClaim> claims = claim_units(originals, here, claimed_by);
    ASSERT_EQ(claims.size(), 3u);
    EXPECT_EQ(claims[0].item->uid, "A");
    EXPECT_EQ(claims[0].unchanged, (std::vector<int>{0, -1, -1}));
    EXPECT_EQ(claims[0].edited, (std::vector<int>{-1, 1, -1}));
    EXPECT_EQ(claims[1].unchanged, (std::vector<int>{3}));
    EXPECT_FALSE(claims[1].gone());
    EXPECT_TRUE(claims[2].gone());
    EXPECT_EQ(claimed_by, (std::vector<int>{0, 0, -1, 1, -1}));
}

TEST(ItemOriginalsTest, TheStoreIsMadeOnlyToWriteAndIsTheUsersAlone) {
    TempHome home;
    home.set_env("XDG_STATE_HOME", (home / "state").c_str());
    std::string reason;
    {
        ItemOriginals nothing(home / "ZKADD.DAT");
        ASSERT_TRUE(nothing.save(reason)) << reason;
        EXPECT_FALSE(fs::exists(home / "state")) << "reading and saving nothing made the store";
    }
    const std::string photo = "PHOTO;ENCODING=b:" + std::string(kLargestOriginal, 'Q') + "\r\n";
    const std::string card = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:A\r\n";
    {
        ItemOriginals originals(home / "ZKADD.DAT");
        EXPECT_TRUE(originals.keep({"u1", {unit("x", "k")}, card + "END:VCARD\r\n"}));
        EXPECT_TRUE(originals.keep({"u2", {unit("y", "k")}, card + photo + "END:VCARD\r\n"}));
        EXPECT_FALSE(originals.keep({"u3", {unit("z", "k")}, card + "NOTE:" + photo}));
        EXPECT_FALSE(originals.keep({"bad\nuid", {unit("z", "k")}, card}));
        ASSERT_TRUE(originals.save(reason)) << reason;
    }
    ItemOriginals read(home / "ZKADD.DAT");
    ASSERT_EQ(read.items().size(), 2u);
    EXPECT_EQ(read.items().at("u1").text, card + "END:VCARD\r\n");
    EXPECT_EQ(read.items().at("u2").text, card + "END:VCARD\r\n") << "the photo beyond 1 MB stays";
    EXPECT_EQ(read.items().at("u1").units[0].unit_hash, "x");
    // Another data file has a store of its own.
    EXPECT_TRUE(ItemOriginals(home / "OTHER.DAT").items().empty());
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(home / "state")) {
        const auto perms = entry.status().permissions() & fs::perms::all;
        EXPECT_EQ(perms, entry.is_directory() ? fs::perms::owner_all
                                              : (fs::perms::owner_read | fs::perms::owner_write))
            << entry.path();
        if (entry.is_regular_file()) files.push_back(entry.path());
    }
    EXPECT_EQ(files.size(), 2u);
    read.forget("u1");
    ASSERT_TRUE(read.save(reason)) << reason;
    EXPECT_EQ(ItemOriginals(home / "ZKADD.DAT").items().size(), 1u);
    // A file that reads otherwise is passed over.
    for (const fs::path& file : files)
        if (fs::exists(file)) fs::resize_file(file, 20);
    EXPECT_TRUE(ItemOriginals(home / "ZKADD.DAT").items().empty());
}

}  // namespace
