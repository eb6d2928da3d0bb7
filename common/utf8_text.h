// Shift-JIS and UTF-8 at the edges where text leaves or enters the programs' own bytes: the
// exchange files, the agenda, the event file's copy for an editor.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// With the PC-98's one-cell rows, 5Ch as "¥" and 7Eh as "‾".
std::string sjis_to_utf8(std::string_view sjis);
// Each character without a Shift-JIS form on the PC-98 becomes replacement, counted in
// replaced (a private use character too).
std::string utf8_to_sjis(std::string_view utf8, std::string_view replacement, int& replaced);
// Refuses what has no Shift-JIS form: false, with the byte offset of the first such character
// (or of ill-formed UTF-8) in bad.
bool utf8_to_sjis_exact(std::string_view utf8, std::string& out, std::size_t& bad);

// True when the bytes are well-formed UTF-8.
bool is_utf8(std::string_view text);
// Text of other programs in Shift-JIS (CP932) or ISO-2022-JP, its bytes below 80h as ASCII
// (5Ch a backslash): false when a byte is no character of the code.
bool sjis_to_utf8_exact(std::string_view sjis, std::string& out);
bool iso2022jp_to_utf8(std::string_view jis, std::string& out);
