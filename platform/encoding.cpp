// Shift-JIS as the PC-98 shows it. glibc's CP932 knows every ordinary character but none of
// the PC-98's one-cell graphic rows (Shift-JIS 8540h-869Eh), so those come from our own
// table first. CP932 itself comes from tables made from glibc's at build time
// (generate/make_cp932_tables.cpp): no iconv at run time.
//
// DESIGN: what is written is what a PC-98 has. CP932 writes some characters (small roman
// numerals, ￤ ＇ ＂, 360 kanji such as 髙) in the IBM extension rows FA40h-FC4Bh, which the
// PC-98 lacks: JIS rows 93h and up, past the 21h-7Eh of a text VRAM word, and leads that
// common/sjis.cpp does not take for leads. The generator gives each of them the code in NEC
// row 13 (8740h-879Ch, JIS row 2Dh) or the NEC-selected rows ED40h-EEFCh (JIS rows 79h-7Ch)
// that CP932 decodes to the same character, so kCp932Forms never holds an IBM-row code.
// Reading is left as CP932 reads: FA40h-FC4Bh in a file from elsewhere still decode (and are
// written back as the PC-98's codes). Neither row 13 nor ED/EE is a one-cell row (29h-2Bh),
// and none of the characters moved is a ruled line of row 2Bh, so the screen's cells, their
// widths and the ruled lines tried after CP932 are as before.
#include "encoding.h"

#include <algorithm>
#include <iterator>

namespace pc98 {
namespace {

constexpr char32_t kYen = 0x00A5;
constexpr char32_t kOverline = 0x203E;
constexpr char32_t kHalfKatakanaFirst = 0xFF61;  // ｡, the form of byte A1h

constexpr int kLeadCount = 0x1F + 0x1D;  // 81h-9Fh and E0h-FCh
constexpr int kTrailCount = 0xFD - 0x40;

bool is_pair_lead(uint8_t b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}
bool is_pair_trail(uint8_t b) {
    return b >= 0x40 && b <= 0xFC && b != 0x7F;
}

int lead_index(uint8_t lead) {
    return lead <= 0x9F ? lead - 0x81 : lead - 0xE0 + 0x1F;
}

// One code point from the front of text; advances text. Malformed input gives 0xFFFD and
// skips one byte.
char32_t next_code_point(std::string_view& text) {
    auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
    uint8_t b0 = byte(0);
    size_t len = b0 < 0x80             ? 1
                 : (b0 & 0xE0) == 0xC0 ? 2
                 : (b0 & 0xF0) == 0xE0 ? 3
                 : (b0 & 0xF8) == 0xF0 ? 4
                                       : 0;
    char32_t c = len == 1 ? b0 : len == 2 ? (b0 & 0x1F) : len == 3 ? (b0 & 0x0F) : (b0 & 0x07);
    bool ok = len != 0 && text.size() >= len;
    for (size_t i = 1; ok && i < len; ++i) {
        ok = (byte(i) & 0xC0) == 0x80;
        c = (c << 6) | (byte(i) & 0x3F);
    }
    static constexpr char32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
    if (!ok || c < kMinimum[len] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        text.remove_prefix(1);
        return 0xFFFD;
    }
    text.remove_prefix(len);
    return c;
}

// The PC-98's one-cell rows, by JIS row and column: row 29h is the ASCII set at the column of
// its code, row 2Ah the half-width katakana at (column + 80h), row 2Bh the ruled lines in the
// order Unicode took over from JIS.
char32_t pc98_row_to_unicode(uint8_t row, uint8_t column) {
    if (row == 0x29) return sjis_byte_to_unicode(column);
    if (row == 0x2A) return sjis_byte_to_unicode(static_cast<uint8_t>(column + 0x80));
    if (row == 0x2B && column >= 0x24 && column <= 0x6F) return 0x2500 + (column - 0x24);
    return 0;
}

struct Cp932Form {
    char32_t code;
    uint16_t bytes;  // one byte, or lead << 8 | trail
};

#include "cp932_tables.inc"

static_assert(std::size(kCp932Pairs) == kLeadCount * kTrailCount);

// Appends the CP932 bytes of c; false when CP932 has no form for it.
bool cp932_of(char32_t c, std::string& out) {
    const auto* end = std::end(kCp932Forms);
    const auto* it =
        std::lower_bound(std::begin(kCp932Forms), end, c,
                         [](const Cp932Form& f, char32_t code) { return f.code < code; });
    if (it == end || it->code != c) return false;
    if (it->bytes > 0xFF) out += static_cast<char>(it->bytes >> 8);
    out += static_cast<char>(it->bytes & 0xFF);
    return true;
}

// The PC-98's ruled lines of row 2Bh that CP932 lacks (tried after CP932).
bool pc98_ruled_line_of(char32_t c, std::string& out) {
    if (c < 0x2500 || c > 0x2500 + (0x6F - 0x24)) return false;
    uint8_t lead, trail;
    jis_to_sjis(0x2B, static_cast<uint8_t>(c - 0x2500 + 0x24), lead, trail);
    out += static_cast<char>(lead);
    out += static_cast<char>(trail);
    return true;
}

}  // namespace

void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

char32_t sjis_byte_to_unicode(uint8_t byte) {
    // The PC-98 font draws 5Ch as the yen sign and 7Eh as an overline (JIS X 0201 Roman).
    if (byte == 0x5C) return kYen;
    if (byte == 0x7E) return kOverline;
    if (byte >= 0x20 && byte < 0x7F) return byte;
    if (byte >= 0xA1 && byte <= 0xDF) return kHalfKatakanaFirst + (byte - 0xA1);
    return 0;
}

char32_t sjis_pair_to_unicode(uint8_t lead, uint8_t trail) {
    if (!is_pair_lead(lead) || !is_pair_trail(trail)) return 0;
    uint8_t row, column;
    sjis_to_jis(lead, trail, row, column);
    if (jis_row_is_half_width(row)) return pc98_row_to_unicode(row, column);
    return kCp932Pairs[static_cast<size_t>(lead_index(lead) * kTrailCount + (trail - 0x40))];
}

std::string sjis_to_utf8(std::string_view sjis) {
    std::string out;
    out.reserve(sjis.size() * 2);
    for (size_t i = 0; i < sjis.size(); ++i) {
        uint8_t b = static_cast<uint8_t>(sjis[i]);
        char32_t c;
        if (is_pair_lead(b) && i + 1 < sjis.size() &&
            is_pair_trail(static_cast<uint8_t>(sjis[i + 1]))) {
            c = sjis_pair_to_unicode(b, static_cast<uint8_t>(sjis[++i]));
        } else {
            // Control bytes pass unchanged, so that CR LF and TAB survive.
            c = b < 0x20 || b == 0x7F ? b : sjis_byte_to_unicode(b);
        }
        append_utf8(out, c != 0 || b == 0 ? c : U'?');
    }
    return out;
}

bool sjis_to_utf8_exact(std::string_view sjis, std::string& out) {
    out.clear();
    for (size_t i = 0; i < sjis.size(); ++i) {
        const auto b = static_cast<uint8_t>(sjis[i]);
        char32_t c = b < 0x80 ? b : sjis_byte_to_unicode(b);
        if (is_pair_lead(b)) {
            if (i + 1 == sjis.size()) return false;
            c = sjis_pair_to_unicode(b, static_cast<uint8_t>(sjis[++i]));
        }
        if (c == 0 && b != 0) return false;
        append_utf8(out, c);
    }
    return true;
}

bool iso2022jp_to_utf8(std::string_view jis, std::string& out) {
    enum class Set { kAscii, kKanji, kKatakana } set = Set::kAscii;
    out.clear();
    for (size_t i = 0; i < jis.size(); ++i) {
        const auto b = static_cast<uint8_t>(jis[i]);
        if (b == 0x1B) {
            const std::string_view escape = jis.substr(i + 1, 2);
            if (escape == "(B" || escape == "(J") {
                set = Set::kAscii;
            } else if (escape == "$@" || escape == "$B") {
                set = Set::kKanji;
            } else if (escape == "(I") {
                set = Set::kKatakana;
            } else {
                return false;
            }
            i += 2;
            continue;
        }
        // Shifts (SO, SI) and 8-bit bytes belong to other forms of the code.
        if (b >= 0x80 || b == 0x0E || b == 0x0F) return false;
        char32_t c = b;
        if (set == Set::kKanji && b >= 0x21 && b <= 0x7E) {
            if (i + 1 == jis.size()) return false;
            const auto column = static_cast<uint8_t>(jis[++i]);
            if (column < 0x21 || column > 0x7E) return false;
            uint8_t lead, trail;
            jis_to_sjis(b, column, lead, trail);
            c = sjis_pair_to_unicode(lead, trail);
        } else if (set == Set::kKatakana && b >= 0x21 && b <= 0x5F) {
            c = sjis_byte_to_unicode(static_cast<uint8_t>(b + 0x80));
        } else if (set != Set::kAscii && b > 0x20) {
            c = 0;
        }
        if (c == 0 && b != 0) return false;
        append_utf8(out, c);
    }
    return true;
}

bool utf8_to_sjis_exact(std::string_view utf8, std::string& out, std::size_t& bad) {
    out.clear();
    const std::size_t size = utf8.size();
    while (!utf8.empty()) {
        const std::size_t at = size - utf8.size();
        std::string_view rest = utf8;
        next_code_point(rest);
        const std::string_view one = utf8.substr(0, utf8.size() - rest.size());
        const std::string converted = utf8_to_sjis(one);
        if ((converted == "?" && one != "?") || !is_utf8(one)) {
            bad = at;
            return false;
        }
        out += converted;
        utf8 = rest;
    }
    return true;
}

bool is_utf8(std::string_view text) {
    while (!text.empty()) {
        const std::string_view before = text;
        if (next_code_point(text) == 0xFFFD && before.substr(0, 3) != "\xEF\xBF\xBD") return false;
    }
    return true;
}

std::string utf8_to_sjis(std::string_view utf8) {
    int replaced = 0;
    return utf8_to_sjis(utf8, "?", replaced);
}

std::string utf8_to_sjis(std::string_view utf8, std::string_view replacement, int& replaced) {
    std::string out;
    out.reserve(utf8.size());
    while (!utf8.empty()) {
        char32_t c = next_code_point(utf8);
        if (c < 0x80) {
            out += static_cast<char>(c);
            continue;
        }
        if (cp932_of(c, out) || pc98_ruled_line_of(c, out)) continue;
        out += replacement;
        ++replaced;
    }
    return out;
}

void sjis_to_jis(uint8_t lead, uint8_t trail, uint8_t& row, uint8_t& column) {
    int a = lead;
    int b = trail;
    if (a >= 0xA0) a -= 0x40;
    a -= 0x70;
    if (b >= 0x80) b -= 1;
    int r = 2 * a - 1;
    if (b >= 0x9E) {
        r += 1;
        b -= 0x5E;
    }
    row = static_cast<uint8_t>(r);
    column = static_cast<uint8_t>(b - 0x1F);
}

void jis_to_sjis(uint8_t row, uint8_t column, uint8_t& lead, uint8_t& trail) {
    int l = (row + 1) / 2 + 0x70;
    if (l >= 0xA0) l += 0x40;
    int t = (row & 1) ? column + 0x1F : column + 0x7E;
    if ((row & 1) && t >= 0x7F) t += 1;
    lead = static_cast<uint8_t>(l);
    trail = static_cast<uint8_t>(t);
}

}  // namespace pc98
