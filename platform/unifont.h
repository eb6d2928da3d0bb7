// GNU Unifont glyphs for the pixel screen, read at run time from the .hex files of Debian's
// unifont package. Only the glyphs looked up are read, each once.
#pragma once

#include <array>
#include <cstdint>

namespace pc98 {

// One glyph, 16 rows. The leftmost pixel of a row is bit 15, so an 8-pixel glyph fills
// bits 15-8.
struct Glyph {
    uint8_t width = 0;  // 8 or 16; 0 when the font has no glyph for the character
    std::array<uint16_t, 16> rows{};
};

// The glyph of a code point: unifont_jp.hex first (Japanese forms of the kanji), then
// unifont.hex, from $ZK_UNIFONT_DIR or else the installed folder. Without a font, every
// glyph is empty (one message on stderr tells why).
const Glyph& unifont_glyph(char32_t c);

// How many font files a lookup had to read through since the last reset: none while the
// files are sorted, as Unifont ships them.
int unifont_files_read_whole();

// Forgets the loaded font; the next lookup reads the files again (tests).
void unifont_reset();

}  // namespace pc98
