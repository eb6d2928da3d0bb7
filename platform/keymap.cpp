#include "keymap.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "encoding.h"

namespace pc98 {
namespace {

// Characters whose PC-98 key we know although they arrive as UTF-8: the PC-98 font shows
// 5Ch as ¥ and 7Eh as ‾, so a Japanese layout may type those.
struct TypedAlias {
    std::string_view utf8;
    uint8_t byte;
};

constexpr TypedAlias kTypedAliases[] = {{"\u00A5", '\\'}, {"\u203E", '~'}};

void typed_char_keys(std::string_view utf8, std::vector<KeyEvent>& out) {
    if (utf8.size() == 1) {
        uint8_t byte = static_cast<uint8_t>(utf8[0]);
        if (ascii_scan(byte) != kNoScan) out.push_back({ascii_scan(byte), byte});
        return;
    }
    for (const TypedAlias& alias : kTypedAliases) {
        if (utf8 == alias.utf8) {
            out.push_back({ascii_scan(alias.byte), alias.byte});
            return;
        }
    }
    std::string sjis = utf8_to_sjis(utf8);
    if (sjis == "?") return;
    for (char c : sjis) out.push_back({kScanTyped, static_cast<uint8_t>(c)});
}

}  // namespace

bool roll_keys_swapped_by_environment() {
    const char* roll = std::getenv("ZK_ROLL_KEYS");
    return roll && std::strcmp(roll, "swap") == 0;
}

uint8_t swap_roll_key(uint8_t scan) {
    if (scan == kScanRollUp) return kScanRollDown;
    if (scan == kScanRollDown) return kScanRollUp;
    return scan;
}

std::size_t utf8_length(uint8_t lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

void typed_text_keys(std::string_view utf8, std::vector<KeyEvent>& out) {
    while (!utf8.empty()) {
        std::size_t len = utf8_length(static_cast<uint8_t>(utf8[0]));
        bool whole = len > 0 && len <= utf8.size();
        for (std::size_t i = 1; whole && i < len; ++i)
            whole = (static_cast<uint8_t>(utf8[i]) & 0xC0) == 0x80;
        if (!whole) {
            // A malformed character types nothing; go on at the next byte that may start one.
            utf8.remove_prefix(1);
            while (!utf8.empty() && (static_cast<uint8_t>(utf8[0]) & 0xC0) == 0x80)
                utf8.remove_prefix(1);
            continue;
        }
        typed_char_keys(utf8.substr(0, len), out);
        utf8.remove_prefix(len);
    }
}

}  // namespace pc98
