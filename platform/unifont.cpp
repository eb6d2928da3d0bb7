// A .hex line is "CODE:DIGITS": the code point in hex, then 32 hex digits for an 8 x 16 glyph
// or 64 for a 16 x 16 one, row after row, the leftmost pixel in the highest bit (the format
// of GNU Unifont's hex files). The whole plane is decoded once into a table indexed by code
// point, so a lookup is one array access.
#include "unifont.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace pc98 {
namespace {

// Debian's files cover the Basic Multilingual Plane, which holds every Shift-JIS character.
constexpr uint32_t kCodePoints = 0x10000;

// Earlier files win: unifont_jp.hex draws the kanji in their Japanese forms.
constexpr const char* kFontFiles[] = {"unifont_jp.hex", "unifont.hex"};

struct Font {
    bool loaded = false;
    std::vector<Glyph> glyphs;  // by code point
};

Font& font() {
    static Font f;
    return f;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The value of a run of hex digits, or -1 when one is not a hex digit.
long hex_value(std::string_view digits) {
    long value = 0;
    for (char c : digits) {
        int d = hex_digit(c);
        if (d < 0) return -1;
        value = value * 16 + d;
    }
    return value;
}

// Decodes one line into the table unless its code point already has a glyph from an
// earlier file. Returns false for a line that is not a glyph of the plane.
bool add_glyph_line(std::string_view line, std::vector<Glyph>& glyphs) {
    size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0 || colon > 6) return false;
    long code = hex_value(line.substr(0, colon));
    std::string_view digits = line.substr(colon + 1);
    int width = digits.size() == 32 ? 8 : digits.size() == 64 ? 16 : 0;
    if (code < 0 || code >= static_cast<long>(kCodePoints) || width == 0) return false;

    Glyph g;
    g.width = static_cast<uint8_t>(width);
    size_t per_row = static_cast<size_t>(width / 4);
    for (size_t r = 0; r < g.rows.size(); ++r) {
        long bits = hex_value(digits.substr(r * per_row, per_row));
        if (bits < 0) return false;
        g.rows[r] = static_cast<uint16_t>(width == 8 ? bits << 8 : bits);
    }
    if (glyphs[static_cast<size_t>(code)].width == 0) glyphs[static_cast<size_t>(code)] = g;
    return true;
}

// Adds the glyphs of one file; returns how many lines were glyphs.
int load_file(const std::string& path, std::vector<Glyph>& glyphs) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return 0;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    const std::string text = buffer.str();

    int count = 0;
    std::string_view rest = text;
    while (!rest.empty()) {
        size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (add_glyph_line(line, glyphs)) ++count;
    }
    return count;
}

std::string font_dir() {
    const char* dir = std::getenv("ZK_UNIFONT_DIR");
    return dir && *dir ? dir : ZK_UNIFONT_DIR;
}

void load(Font& f) {
    f.loaded = true;
    f.glyphs.assign(kCodePoints, Glyph{});
    const std::string dir = font_dir();
    int count = 0;
    for (const char* name : kFontFiles) count += load_file(dir + "/" + name, f.glyphs);
    if (count == 0) {
        std::fprintf(stderr,
                     "zk: no GNU Unifont glyphs in %s (unifont_jp.hex, unifont.hex); the "
                     "picture of the screen shows no text\n",
                     dir.c_str());
    }
}

}  // namespace

const Glyph& unifont_glyph(char32_t c) {
    Font& f = font();
    if (!f.loaded) load(f);
    static const Glyph kNone;
    return c < kCodePoints ? f.glyphs[c] : kNone;
}

void unifont_reset() {
    font().loaded = false;
    font().glyphs.clear();
}

}  // namespace pc98
