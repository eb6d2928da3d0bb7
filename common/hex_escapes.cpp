/*
 * Turns marked pairs of hex digits back into bytes in one pass, copying other characters as they
 * are.
 */
#include "hex_escapes.h"

namespace {

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

bool hex_unescaped(std::string_view text, char mark, std::string& out) {
    // text must not view out, which is emptied before text is read.
    out.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != mark) {
            out += text[i];
            continue;
        }
        const int high = i + 1 < text.size() ? hex_digit(text[i + 1]) : -1;
        const int low = i + 2 < text.size() ? hex_digit(text[i + 2]) : -1;
        if (high < 0 || low < 0) return false;
        // "=E9" gives 14 << 4 | 9 = 233; a false return leaves the bytes decoded before the bad
        // mark in out.
        out += static_cast<char>(high << 4 | low);
        i += 2;
    }
    return true;
}
