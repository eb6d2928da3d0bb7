// The PC-98 keyboard as the terminal and the window both deliver it: the scan codes of its
// keys and which key types each character (JIS layout with ¥, NEC's keytops: ` over ^,
// ~ over @), so that a typed character gets the scan code of its place on the PC-98.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "machine.h"
#include "scan_codes.h"

namespace pc98 {

// No PC-98 key types the character.
constexpr uint8_t kNoScan = 0xFF;

// Scan code of the bytes of text typed through the terminal's input method (kanji, kana):
// no PC-98 key has it, so no screen dispatches on it and the line editor takes the bytes.
constexpr uint8_t kScanTyped = 0x7F;

// ZK_ROLL_KEYS=swap puts ROLL UP on Page Up and ROLL DOWN on Page Down.
bool roll_keys_swapped_by_environment();

// The scan code of the other ROLL key for ROLL UP and ROLL DOWN; any other scan code as is.
uint8_t swap_roll_key(uint8_t scan);

namespace keymap_detail {

// The characters of each key row, unshifted and shifted, from the row's first scan code.
struct KeyRow {
    uint8_t first_scan;
    std::string_view chars;
};

constexpr KeyRow kUnshiftedRows[] = {
    {0x01, "1234567890-^\\"}, {0x10, "qwertyuiop@["}, {0x1D, "asdfghjkl;:]"},
    {0x29, "zxcvbnm,./_"},    {kScanSpace, " "},
};

constexpr KeyRow kShiftedRows[] = {
    {0x01, "!\"#$%&'()"},   {0x0B, "=`|"},        {0x10, "QWERTYUIOP~{"},
    {0x1D, "ASDFGHJKL+*}"}, {0x29, "ZXCVBNM<>?"},
};

using ScanTable = std::array<uint8_t, 128>;
using CharTable = std::array<uint8_t, 256>;

template <std::size_t N>
constexpr void add_scans(ScanTable& scans, const KeyRow (&rows)[N]) {
    for (const KeyRow& row : rows)
        for (std::size_t i = 0; i < row.chars.size(); ++i)
            scans[static_cast<uint8_t>(row.chars[i])] = static_cast<uint8_t>(row.first_scan + i);
}

constexpr ScanTable make_ascii_scans() {
    ScanTable scans{};
    scans.fill(kNoScan);
    add_scans(scans, kUnshiftedRows);
    add_scans(scans, kShiftedRows);
    for (int c = 0; c < 0x20; ++c) scans[c] = scans[c | 0x40];
    scans['\t'] = kScanTab;
    scans['\r'] = kScanReturn;
    scans[0x1B] = kScanEsc;
    return scans;
}

template <std::size_t N>
constexpr CharTable make_chars(const KeyRow (&rows)[N]) {
    CharTable chars{};
    for (const KeyRow& row : rows)
        for (std::size_t i = 0; i < row.chars.size(); ++i)
            chars[row.first_scan + i] = static_cast<uint8_t>(row.chars[i]);
    return chars;
}

constexpr ScanTable kAsciiScans = make_ascii_scans();
constexpr CharTable kUnshiftedChars = make_chars(kUnshiftedRows);
constexpr CharTable kShiftedChars = make_chars(kShiftedRows);

}  // namespace keymap_detail

// Scan code of the key that types a byte below 80h, shifted or not; a control code sits on
// the key of its character + 40h (CTRL+A on A, CTRL+[ on [), except TAB, RETURN and ESC,
// which have keys of their own. kNoScan for other bytes.
constexpr uint8_t ascii_scan(uint8_t byte) {
    return byte < 0x80 ? keymap_detail::kAsciiScans[byte] : kNoScan;
}

// The character the key types with SHIFT, or 0 when its keytop shows none.
constexpr uint8_t shifted_char(uint8_t scan) {
    return keymap_detail::kShiftedChars[scan];
}

// The character the key types without SHIFT, or 0 when it types none.
constexpr uint8_t unshifted_char(uint8_t scan) {
    return keymap_detail::kUnshiftedChars[scan];
}

// Length of the UTF-8 character that starts with lead, or 0 when it starts none.
std::size_t utf8_length(uint8_t lead);

// Appends the key events of text typed through an input method: an ASCII character on its
// PC-98 key, ¥ and ‾ (as the PC-98 font draws 5Ch and 7Eh) on the keys of 5Ch and 7Eh, any
// other character as its Shift-JIS bytes, lead then trail, as the FEP delivered them, with
// the scan code kScanTyped. A character that Shift-JIS does not have types nothing, and so
// does a cut-off or malformed UTF-8 sequence.
void typed_text_keys(std::string_view utf8, std::vector<KeyEvent>& out);

}  // namespace pc98
