// The status file of a sync: what it wrote it reads back, whatever bytes a UID or file name
// from elsewhere holds; another folder's status or a damaged one gives no records.
#include "sync_status.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host.h"
#include "support/scratch.h"

namespace {

bool same(const SyncRecord& a, const SyncRecord& b) {
    return a.uid == b.uid && a.name == b.name && a.file_hash == b.file_hash &&
           a.unit_hash == b.unit_hash && a.key_hash == b.key_hash;
}

void write(const std::string& path, const std::string& text) {
    ASSERT_TRUE(host::file_write_atomic(path.c_str(), text.data(), text.size()));
}

TEST(SyncStatus, ReadsBackWhatItWroteWithTabsLineEndsAndPercentSignsInTheNames) {
    TempDir dir;
    const std::vector<SyncRecord> records = {
        {"a\tb\nc%41@x", "name with\ttab%.ics", "0123456789abcdef", "fedcba9876543210", "k"},
        {"", "plain.ics", "1", "2", ""},
    };
    const std::string folder = "/home/u/cal\nen\tdar";
    write(dir / "ZKM_SYNC.DAT", sync_status_text(folder, records));
    std::vector<SyncRecord> read;
    ASSERT_EQ(read_sync_status(dir / "ZKM_SYNC.DAT", folder, read), StatusRead::kRead);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_TRUE(same(read[0], records[0]));
    EXPECT_TRUE(same(read[1], records[1]));
    EXPECT_EQ(sync_status_text(folder, {}).find('\n'), sync_status_text(folder, {}).size() - 1);

    EXPECT_EQ(read_sync_status(dir / "ZKM_SYNC.DAT", "/home/u/other", read),
              StatusRead::kOtherFolder);
    EXPECT_TRUE(read.empty());
    EXPECT_EQ(read_sync_status(dir / "missing", folder, read), StatusRead::kMissing);
}

TEST(SyncStatus, ADamagedFileGivesNoRecords) {
    TempDir dir;
    const std::string good = sync_status_text("/f", {{"u", "n.ics", "1", "2", "3"}});
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"not a status", "hello\n"},
        {"a field missing", good + "u\tn.ics\t1\t2\n"},
        {"a field too many", good + "u\tn.ics\t1\t2\t3\t4\n"},
        {"no file hash", good + "u\tn.ics\t\t2\t3\n"},
        {"a bad escape", good + "u%4\tn.ics\t1\t2\t3\n"},
        {"a name with a slash", good + "u\t../n.ics\t1\t2\t3\n"},
        {"cut short", good.substr(0, good.size() - 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write(dir / "status", c.text);
        std::vector<SyncRecord> read;
        EXPECT_EQ(read_sync_status(dir / "status", "/f", read), StatusRead::kDamaged);
        EXPECT_TRUE(read.empty());
    }
}

}  // namespace
