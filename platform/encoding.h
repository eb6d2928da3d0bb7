// Shift-JIS (CP932 with the PC-98's own one-cell graphic characters) to and from UTF-8, and
// the JIS cell words of text VRAM. The only place where text changes encoding.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pc98 {

// UTF-8 to Shift-JIS as the PC-98 has it: never a code of CP932's IBM rows FA40h-FC4Bh (their
// characters are written with NEC row 13 or the NEC-selected rows ED40h-EEFCh); characters
// without a Shift-JIS form become "?".
std::string utf8_to_sjis(std::string_view utf8);
// The same with the given replacement for each such character, counted in replaced.
std::string utf8_to_sjis(std::string_view utf8, std::string_view replacement, int& replaced);

// UTF-8 to Shift-JIS, refusing what has no Shift-JIS form: false, with the byte offset of the
// first such character (or of ill-formed UTF-8) in bad.
bool utf8_to_sjis_exact(std::string_view utf8, std::string& out, std::size_t& bad);

// True when the bytes are well-formed UTF-8.
bool is_utf8(std::string_view text);

// Shift-JIS to UTF-8, with the PC-98 rows 85h-86h, 5Ch as "¥" and 7Eh as "‾".
std::string sjis_to_utf8(std::string_view sjis);

// Text that comes in from other programs (a phone's cards), whose syntax is ASCII: the bytes
// below 80h as ASCII (5Ch a backslash), the rest as sjis_to_utf8 reads it. false when a byte
// or pair is no character.
bool sjis_to_utf8_exact(std::string_view sjis, std::string& out);
// The same for ISO-2022-JP: ESC ( B and ESC ( J for ASCII, ESC $ @ and ESC $ B for JIS
// X 0208 (with the rows CP932 adds), ESC ( I for half-width katakana.
bool iso2022jp_to_utf8(std::string_view jis, std::string& out);

// Appends the UTF-8 form of one code point.
void append_utf8(std::string& out, char32_t c);

// Unicode code point of a two-byte Shift-JIS character (lead, trail), or 0 when it has none.
char32_t sjis_pair_to_unicode(uint8_t lead, uint8_t trail);

// Unicode code point of a single byte as the PC-98 font draws it (ASCII with 5Ch ¥ and 7Eh ‾,
// half-width katakana A1h-DFh), or 0 for a byte with no glyph.
char32_t sjis_byte_to_unicode(uint8_t byte);

// JIS row and column (21h-7Eh each) of a two-byte Shift-JIS character and back.
void sjis_to_jis(uint8_t lead, uint8_t trail, uint8_t& row, uint8_t& column);
void jis_to_sjis(uint8_t row, uint8_t column, uint8_t& lead, uint8_t& trail);

// True for the rows 29h-2Bh that take one cell.
inline bool jis_row_is_half_width(uint8_t row) {
    return row >= 0x29 && row <= 0x2B;
}

}  // namespace pc98
