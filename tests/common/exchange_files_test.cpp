// Names of item files made from UIDs that may come from anywhere.
#include "exchange_files.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ItemFileName, AUidNeverNamesAPathOrAHiddenFile) {
    struct Case {
        std::string uid, name;
    };
    // A slash is escaped wherever it stands, a dot only in first place, which is why "../" becomes
    // "%2E.%2F". Other characters go byte by byte: 名 is three UTF-8 bytes, hence three escapes.
    const Case cases[] = {
        {"sche-0123abcd@zk-organiser", "sche-0123abcd@zk-organiser.ics"},
        {"040000008200E00074C5B7101A82E008", "040000008200E00074C5B7101A82E008.ics"},
        {"../../.bashrc", "%2E.%2F..%2F.bashrc.ics"},
        {"a/b", "a%2Fb.ics"},
        {".hidden", "%2Ehidden.ics"},
        {"名前 x", "%E5%90%8D%E5%89%8D%20x.ics"},
    };
    for (const Case& c : cases) EXPECT_EQ(item_file_name(c.uid, ".ics"), c.name) << c.uid;
    EXPECT_EQ(item_file_name("", ".ics").front(), '-');
    // Escaping would turn 300 slashes into 900 characters, so the name is shortened. Cutting alone
    // would give 301 slashes the same name.
    const std::string long_name = item_file_name(std::string(300, '/'), ".vcf");
    EXPECT_LE(long_name.size(), 204u);
    EXPECT_NE(long_name, item_file_name(std::string(301, '/'), ".vcf"));
}

}  // namespace
