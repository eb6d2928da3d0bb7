// The table of configuration keys against the readers: each of its keys changes what one of
// the programs reads, and a file of that one line passes the check.
#include "config_keys.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "config.h"
#include "config_check.h"
#include "support/scratch.h"

namespace {

class ConfigKeys : public testing::Test {
  protected:
    void SetUp() override { config_reset(); }
    void TearDown() override { config_reset(); }

    // What each program reads of text as the file of its kind; both configurations after
    // each other.
    std::pair<Config, Config> read_by_both(ConfigFile file, const std::string& text) {
        const char* name = file == ConfigFile::kMenu ? "ZKMENU.DAT" : "ZK.DEF";
        std::ofstream(temp_ / name, std::ios::binary) << text;
        std::pair<Config, Config> read;
        config_reset();
        read_zk_def();
        read_manager_menu(nullptr);
        read.first = config();
        config_reset();
        read_zk_def();
        read_address_menu();
        read.second = config();
        std::filesystem::remove(temp_ / name);
        return read;
    }

    TempHome temp_{"ZKDEF", "ZKM_DAT"};
};

// The line of a key with a value that no default has, and what has to stand beside it.
std::string line_of(const ConfigKey& key, const std::string& variant) {
    if (key.shape == KeyShape::kListTop)
        return variant + "\r\nentry;1\r\n" + config_key(key.partner).text + "\r\n";
    return variant + " 1\r\n";
}

std::string shorter_keys(ConfigFile file, const std::string& variant) {
    std::string lines;
    for (const ConfigKey& key : config_keys())
        for (int v = 0; key.file == file && v < key_variants(key); ++v) {
            const std::string other = key_variant(key, v);
            if (other != variant && variant.starts_with(other)) lines += other + " 1\r\n";
        }
    return lines;
}

std::string findings(const std::vector<ConfigFinding>& found) {
    std::string text;
    for (const ConfigFinding& f : found)
        text += std::to_string(f.line) + ": " + f.key + ": " + f.message + "\n";
    return text;
}

TEST_F(ConfigKeys, EveryKeyIsReadByAProgramAndItsLinePassesTheCheck) {
    std::set<std::string> seen;
    for (const ConfigKey& key : config_keys()) {
        if (key.shape == KeyShape::kListEnd) continue;
        const std::string needed = key.needs == ConfigKeyId::kNone
                                       ? ";\r\n"
                                       : config_key(key.needs).text + std::string(" 1\r\n");
        for (int v = 0; v < key_variants(key); ++v) {
            const std::string variant = key_variant(key, v);
            SCOPED_TRACE(variant);
            EXPECT_TRUE(seen.insert(variant).second) << "twice in the table";
            // A key that begins another ("SETHOLIDAY1" of "SETHOLIDAY10") has its line first.
            const std::string before = needed + shorter_keys(key.file, variant);
            const std::string text = before + line_of(key, variant);
            EXPECT_NE(read_by_both(key.file, text), read_by_both(key.file, before));
            EXPECT_EQ(findings(check_config_text(key.file, text)), "");
        }
    }
    // Those that the readers spell out of a row.
    for (const char* variant : {"BACK_COLOR_B", "WLINE_WHITE_COLOR_G", "SETHOLIDAY12"})
        EXPECT_TRUE(seen.contains(variant)) << variant;
}

}  // namespace
