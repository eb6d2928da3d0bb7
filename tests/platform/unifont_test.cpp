// Glyph lookups in the .hex files by code point: found by their places in the sorted files,
// the Japanese file first, and the same glyphs as the lines of the installed font say.
#include "unifont.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/scratch.h"

namespace pc98 {
namespace {

// The rows a test glyph of code has: distinct per code, per row and per file (salt).
uint16_t test_row(char32_t code, int row, int width, int salt = 0) {
    const uint16_t bits = static_cast<uint16_t>(code * 31 + row * 7 + 1 + salt * 0x1100);
    return width == 8 ? static_cast<uint16_t>(bits & 0xFF00) : bits;
}

std::string hex_line(char32_t code, int width, int salt) {
    char head[16];
    std::snprintf(head, sizeof head, "%04X:", static_cast<unsigned>(code));
    std::string line = head;
    for (int r = 0; r < 16; ++r) {
        char digits[8];
        const uint16_t bits = test_row(code, r, width, salt);
        if (width == 8)
            std::snprintf(digits, sizeof digits, "%02X", bits >> 8);
        else
            std::snprintf(digits, sizeof digits, "%04X", bits);
        line += digits;
    }
    return line;
}

int width_of(char32_t code) {
    return code % 5 == 0 ? 16 : 8;
}

class UnifontTest : public ::testing::Test {
  protected:
    void SetUp() override { unifont_reset(); }
    void TearDown() override { unifont_reset(); }

    // A sorted font of every third code point from first to last (about 70 KB for the
    // whole test range, so the search runs many rounds), the last line without its line end.
    void write_sorted_font(const std::string& name, char32_t first, char32_t last, int salt = 0) {
        std::ofstream out(dir_.path() + "/" + name, std::ios::binary);
        for (char32_t c = first; c <= last; c += 3)
            out << hex_line(c, width_of(c), salt) << (c + 3 <= last ? "\n" : "");
    }

    TempDir dir_;
    EnvOverride font_dir_{"ZK_UNIFONT_DIR", dir_.path().c_str()};
};

TEST_F(UnifontTest, EveryGlyphOfASortedFileIsFoundAndNoOther) {
    write_sorted_font("unifont_jp.hex", 0x20, 0x3000);
    for (char32_t c = 0x10; c <= 0x3010; ++c) {
        const Glyph& g = unifont_glyph(c);
        const bool present = c >= 0x20 && c <= 0x3000 && (c - 0x20) % 3 == 0;
        ASSERT_EQ(g.width, present ? width_of(c) : 0) << std::hex << unsigned(c);
        for (int r = 0; r < 16 && present; ++r)
            ASSERT_EQ(g.rows[r], test_row(c, r, g.width))
                << std::hex << unsigned(c) << " row " << r;
    }  // Misses included: a sorted file is trusted and never read through.
    EXPECT_EQ(unifont_files_read_whole(), 0);
}

// Lines out of order where the search looks make it read that file through once.
TEST_F(UnifontTest, LinesOutOfOrderAreFoundByReadingTheFileThrough) {
    std::ofstream(dir_.path() + "/unifont_jp.hex", std::ios::binary)
        << hex_line(0x30, 8, 0) << "\n"
        << hex_line(0x20, 8, 0) << "\nnot a glyph\n"
        << hex_line(0x25, 16, 0) << "\n";
    EXPECT_EQ(unifont_glyph(0x25).width, 16);
    EXPECT_EQ(unifont_glyph(0x20).rows[3], test_row(0x20, 3, 8));
    EXPECT_EQ(unifont_glyph(0x21).width, 0);
    EXPECT_EQ(unifont_files_read_whole(), 1);
}

TEST_F(UnifontTest, TheSecondFileFillsWhatTheFirstLacks) {
    write_sorted_font("unifont_jp.hex", 0x1000, 0x2000, 1);
    write_sorted_font("unifont.hex", 0x0F01, 0x3001, 2);
    struct Case {
        char32_t code;
        int salt;  // the file the glyph must come from; 0 for none
    };
    const Case cases[] = {
        {0x0F01, 2},               // the second file's first line
        {0x0FFD, 2},               // just before the first file's range
        {0x1000, 1},               // in both: the first file's
        {0x1BB8, 1}, {0x1FFF, 1},  // the first file's last line, also in the second
        {0x2002, 2},               // only the second file's
        {0x3001, 2},               // the second file's last line
        {0x1001, 0},               // in neither
        {0x3004, 0},
    };
    for (const Case& c : cases) {
        const Glyph& g = unifont_glyph(c.code);
        ASSERT_EQ(g.width, c.salt ? width_of(c.code) : 0) << std::hex << unsigned(c.code);
        for (int r = 0; r < 16 && c.salt; ++r)
            EXPECT_EQ(g.rows[r], test_row(c.code, r, g.width, c.salt))
                << std::hex << unsigned(c.code) << " row " << r;
    }
}

// The installed files against their own lines, for a spread of code points.
TEST(InstalledUnifont, LookupsGiveTheGlyphsOfTheirLines) {
    const std::string path = "/usr/share/unifont/unifont_jp.hex";
    if (!std::filesystem::exists(path)) GTEST_SKIP() << "unifont not installed";
    EnvOverride env("ZK_UNIFONT_DIR", "/usr/share/unifont");
    unifont_reset();
    std::ifstream in(path);
    int checked = 0;
    int line_number = 0;
    for (std::string line; std::getline(in, line); ++line_number) {
        if (line_number % 97 != 0) continue;
        const unsigned long code = std::stoul(line.substr(0, line.find(':')), nullptr, 16);
        if (code >= 0x10000) break;
        const std::string digits = line.substr(line.find(':') + 1);
        const Glyph& g = unifont_glyph(static_cast<char32_t>(code));
        ASSERT_EQ(g.width * 4, static_cast<int>(digits.size())) << line;
        const std::size_t per_row = digits.size() / 16;
        for (std::size_t r = 0; r < 16; ++r) {
            unsigned long bits = std::stoul(digits.substr(r * per_row, per_row), nullptr, 16);
            if (g.width == 8) bits <<= 8;
            ASSERT_EQ(g.rows[r], bits) << line;
        }
        ++checked;
    }
    EXPECT_GT(checked, 100);
    unifont_reset();
}

}  // namespace
}  // namespace pc98
