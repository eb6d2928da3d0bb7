// The Shift-JIS conversions on any bytes: to UTF-8 and back, the cuts to a width and a
// buffer, and text VRAM's cell words.
//
// What must hold: UTF-8 made from any bytes is valid; text once shown and typed back shows
// the same again, and Shift-JIS once made from UTF-8 comes back as itself; Shift-JIS made from
// UTF-8 has no half characters; a cut keeps the longest prefix of whole characters that fits;
// text written to the screen reads back from its cells byte for byte, with a blank cell for
// each broken character.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "encoding.h"
#include "fuzz_support.h"
#include "machine.h"
#include "sjis.h"
#include "support/screen_cells.h"
#include "txt.h"

namespace {

[[noreturn]] void fail(const char* what, std::string_view text) {
    std::fprintf(stderr, "%s:", what);
    for (unsigned char c : text) std::fprintf(stderr, " %02X", c);
    std::fputc('\n', stderr);
    std::abort();
}

// Strict UTF-8: shortest forms only, no surrogates, nothing above U+10FFFF.
bool valid_utf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        const std::size_t length = b < 0x80                 ? 1
                                   : b >= 0xC2 && b <= 0xDF ? 2
                                   : b >= 0xE0 && b <= 0xEF ? 3
                                   : b >= 0xF0 && b <= 0xF4 ? 4
                                                            : 0;
        if (length == 0 || i + length > text.size()) return false;
        char32_t c = length == 1 ? b : b & (0x3F >> (length - 1));
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            c = c << 6 | (next & 0x3F);
        }
        static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
        if (c < kLeast[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
        i += length;
    }
    return true;
}

// A byte after which a lead byte makes a two-byte character on the screen.
bool trail_byte(unsigned char b) {
    return b >= 0x40 && b <= 0xFC && b != 0x7F;
}

// Every lead byte of Shift-JIS output is followed by its second byte.
bool no_half_characters(std::string_view sjis) {
    for (std::size_t i = 0; i < sjis.size(); ++i) {
        const auto b = static_cast<unsigned char>(sjis[i]);
        const bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
        if (lead && (i + 1 >= sjis.size() || !trail_byte(static_cast<unsigned char>(sjis[++i]))))
            return false;
    }
    return true;
}

void check_conversions(const std::string& bytes) {
    const std::string shown = pc98::sjis_to_utf8(bytes);
    if (!valid_utf8(shown)) fail("Shift-JIS to UTF-8 gave malformed UTF-8", bytes);
    if (pc98::sjis_to_utf8(pc98::utf8_to_sjis(shown)) != shown)
        fail("text shown, typed back and shown again changed", bytes);

    const std::string typed = pc98::utf8_to_sjis(bytes);
    if (!no_half_characters(typed)) fail("UTF-8 to Shift-JIS left half a character", bytes);
    if (pc98::utf8_to_sjis(pc98::sjis_to_utf8(typed)) != typed)
        fail("Shift-JIS from UTF-8 did not come back as itself", bytes);
}

// The length of the longest prefix of whole characters within budget bytes. With cr_ends, a
// CR reached on its own within the budget keeps the whole text: sjis_cut's walk ends there.
std::size_t whole_prefix(const std::string& text, std::size_t budget, bool cr_ends) {
    std::size_t n = 0;
    while (n < text.size()) {
        const std::size_t width = fuzz::char_length(text, n);
        if (width == 0 || n + width > budget) break;
        if (cr_ends && text[n] == '\r') return text.size();
        n += width;
    }
    return n;
}

void check_cuts(const std::string& text, int width, std::size_t out_size) {
    std::string cut = text;
    sjis_cut(cut.data(), width);
    const std::size_t kept = std::strlen(cut.c_str());
    const std::size_t budget = width > 0 ? static_cast<std::size_t>(width) : 0;
    if (kept != whole_prefix(text, budget, true) || text.compare(0, kept, cut.c_str()) != 0)
        fail("sjis_cut kept another prefix", text);

    // The output buffer has exactly its size, so a write past it is caught.
    const auto out = std::make_unique<char[]>(out_size);
    sjis_copy(out.get(), out_size, text.c_str());
    const std::size_t copied = strnlen(out.get(), out_size);
    if (copied == out_size) fail("sjis_copy left its output unterminated", text);
    if (copied != whole_prefix(text, out_size - 1, false) ||
        text.compare(0, copied, out.get()) != 0)
        fail("sjis_copy kept another prefix", text);
}

// What the cells of text written from the first cell read back as, as far as the screen
// goes (a character on the last cell keeps its left half): whole characters as they are, and a lead
// byte without its second byte as the blank cell it skips (none at the end of the text, where
// nothing follows it).
std::string expected_cells(const std::string& text) {
    std::string cells;
    int used = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        std::string shown(1, text[i]);
        int width = 1;
        if (sjis_is_lead(b)) {
            if (i + 1 >= text.size()) break;
            if (!trail_byte(static_cast<unsigned char>(text[i + 1]))) {
                shown = " ";
            } else {
                uint8_t row, column;
                pc98::sjis_to_jis(b, static_cast<uint8_t>(text[i + 1]), row, column);
                width = pc98::jis_row_is_half_width(row) ? 1 : 2;
                shown = text.substr(i++, 2);
            }
        }
        if (used >= pc98::kCells) break;
        cells += shown;
        used += width;
    }
    return cells;
}

void check_cells(const std::string& text) {
    txt_clear(1, 1, pc98::kColumns, pc98::kLines);
    txt_put(1, 1, text.c_str());
    const std::string expected = expected_cells(text);
    const std::string cells = cells_sjis(pc98::machine().text, 1, 1, pc98::kCells);
    if (cells.compare(0, expected.size(), expected) != 0 ||
        cells.find_first_not_of(' ', expected.size()) != std::string::npos)
        fail("text read back from its cells differs", text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const int width = in.ConsumeIntegralInRange<int>(-2, 90);
    const auto out_size = in.ConsumeIntegralInRange<std::size_t>(1, 90);
    const std::string bytes = in.ConsumeRemainingBytesAsString();
    check_conversions(bytes);
    const std::string text(bytes.c_str());  // the console library's texts end at a zero byte
    check_cuts(text, width, out_size);
    check_cells(text);
    return 0;
}
