#include "keymap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "term_keys.h"

namespace pc98 {
namespace {

// Key codes, scan code high and character low, of what the text types.
std::vector<uint16_t> codes_of(const std::string& utf8) {
    std::vector<KeyEvent> keys;
    typed_text_keys(utf8, keys);
    std::vector<uint16_t> codes;
    for (const KeyEvent& k : keys) codes.push_back(static_cast<uint16_t>(k.scan << 8 | k.ch));
    return codes;
}

constexpr uint16_t typed(uint8_t byte) {
    return static_cast<uint16_t>(kScanTyped << 8 | byte);
}

TEST(TypedTextKeys, CharactersOnTheirKeysAndKanjiAsShiftJisPairs) {
    struct Case {
        const char* text;
        std::vector<uint16_t> codes;
    };
    const Case cases[] = {
        {"aZ ", {0x1D61, 0x295A, 0x3420}},
        {"\u00A5\u203E", {0x0D5C, 0x1A7E}},  // ¥ and ‾ are the PC-98's 5Ch and 7Eh
        {"漢a", {typed(0x8A), typed(0xBF), 0x1D61}},
        {"\uFF71", {typed(0xB1)}},    // half-width katakana is one byte
        {"\U0001F600x", {0x2A78}},    // no Shift-JIS form: types nothing
        {"\xE6\xBC", {}},             // cut off
        {"\xFF\xBCz\xC3", {0x297A}},  // stray bytes around a good one
    };
    for (const Case& c : cases) EXPECT_EQ(codes_of(c.text), c.codes) << c.text;
}

TEST(KeyLayout, ShiftedCharactersFollowTheKeytops) {
    EXPECT_EQ(shifted_char(ascii_scan('2')), '"');
    EXPECT_EQ(shifted_char(ascii_scan('^')), '`');
    EXPECT_EQ(shifted_char(ascii_scan('@')), '~');
    EXPECT_EQ(shifted_char(ascii_scan('0')), 0);
    EXPECT_EQ(unshifted_char(ascii_scan('+')), ';');
    EXPECT_EQ(ascii_scan(0x80), kNoScan);
}

}  // namespace
}  // namespace pc98
