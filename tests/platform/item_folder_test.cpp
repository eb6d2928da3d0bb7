// A folder that others write into: nothing in it leads a read, a write or a removal outside.
#include "item_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/files.h"
#include "support/scratch.h"

namespace fs = std::filesystem;

namespace {

void write_text(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

class ItemFolderTest : public testing::Test {
  protected:
    void SetUp() override {
        write_text(outside_ / "secret", "keep");
        fs::create_directory(folder_ / "items");
        std::string reason;
        ASSERT_TRUE(items_.open(folder_ / "items", reason)) << reason;
        write_text(folder_ / "items/plain.ics", "plain");
        fs::create_symlink(outside_ / "secret", folder_ / "items/link.ics");
        fs::create_directory(folder_ / "items/sub.ics");
        ASSERT_EQ(mkfifo((folder_ / "items/pipe.ics").c_str(), 0600), 0);
    }
    TempDir folder_, outside_;
    host::ItemFolder items_;
};

TEST_F(ItemFolderTest, EntriesTellWhatEachIs) {
    using Kind = host::ItemFolder::Kind;
    std::vector<std::pair<std::string, Kind>> seen;
    for (const auto& e : items_.entries()) seen.emplace_back(e.name, e.kind);
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, Kind>>{{"link.ics", Kind::kLink},
                                                               {"pipe.ics", Kind::kOther},
                                                               {"plain.ics", Kind::kFile},
                                                               {"sub.ics", Kind::kFolder}}));
}

TEST_F(ItemFolderTest, OnlyPlainNamesOfRegularFilesAreReadWrittenOrRemoved) {
    std::string reason;
    for (const std::string name :
         {"link.ics", "sub.ics", "pipe.ics", "../x", "a/b", "..", ".", ""}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(items_.read(name, 1000).found, host::WholeRead::kRefused);
        EXPECT_FALSE(items_.stage(name, "new", reason));
        EXPECT_FALSE(items_.remove(name, reason));
    }
    EXPECT_EQ(read_file(outside_ / "secret"), "keep");
    EXPECT_TRUE(fs::is_symlink(folder_ / "items/link.ics"));
    EXPECT_TRUE(fs::is_directory(folder_ / "items/sub.ics"));
    EXPECT_FALSE(fs::exists(folder_ / "x"));

    EXPECT_EQ(items_.read("plain.ics", 1000).bytes, "plain");
    ASSERT_TRUE(items_.stage("plain.ics", "changed", reason)) << reason;
    ASSERT_TRUE(items_.stage("new.ics", "made", reason)) << reason;
    // Nothing takes its name before the commit.
    EXPECT_EQ(read_file(folder_ / "items/plain.ics"), "plain");
    EXPECT_FALSE(fs::exists(folder_ / "items/new.ics"));
    EXPECT_TRUE(items_.commit().empty());
    EXPECT_EQ(read_file(folder_ / "items/plain.ics"), "changed");
    EXPECT_EQ(read_file(folder_ / "items/new.ics"), "made");
    ASSERT_TRUE(items_.remove("plain.ics", reason)) << reason;
    EXPECT_FALSE(fs::exists(folder_ / "items/plain.ics"));
    // Writes leave no temporary file behind, nor does a staged file never committed.
    {
        host::ItemFolder other;
        ASSERT_TRUE(other.open(folder_ / "items", reason));
        ASSERT_TRUE(other.stage("gone.ics", "never", reason));
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_ / "items"), fs::directory_iterator{}),
              4);
}

}  // namespace
