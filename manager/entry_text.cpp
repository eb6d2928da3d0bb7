#include "entry_text.h"

#include <cstring>

namespace {

// Shift-JIS as the brackets are looked for: lead bytes 81h-9Fh and E0h-FCh, second bytes
// 40h-FCh but 7Fh.
bool is_lead(unsigned char c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}
bool is_trail(unsigned char c) {
    return c >= 0x40 && c <= 0xFC && c != 0x7F;
}

bool is_telephone_byte(char c) {
    return (c >= '0' && c <= '9') || c == '-' || c == ' ' || c == ',';
}

// The offset of the first single-byte c from start on, or -1.
int find_single(const char* text, std::size_t len, std::size_t start, char c) {
    for (std::size_t i = start; i < len;) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (is_lead(b) && i + 1 < len && is_trail(static_cast<unsigned char>(text[i + 1]))) {
            i += 2;
            continue;
        }
        if (text[i] == c) return static_cast<int>(i);
        ++i;
    }
    return -1;
}

}  // namespace

bool extract_bracketed(const char* text, bool telephone, char (&out)[kExtractSize]) {
    out[0] = '\0';
    const std::size_t len = strnlen(text, kEntryTextSize);
    const int open = find_single(text, len, 0, '[');
    if (open < 0) return false;
    const std::size_t from = static_cast<std::size_t>(open) + 1;
    const int close = find_single(text, len, from, ']');
    std::size_t n = (close < 0 ? len : static_cast<std::size_t>(close)) - from;
    if (n > kExtractSize - 1) n = kExtractSize - 1;
    if (telephone) {
        for (std::size_t i = 0; i < n; ++i)
            if (!is_telephone_byte(text[from + i])) return false;
    }
    std::memcpy(out, text + from, n);
    out[n] = '\0';
    return true;
}
