// Shift-JIS and UTF-8 at the edges where text leaves or enters the programs' own bytes: the
// exchange files, the agenda, the event file's copy for an editor.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// With the PC-98's one-cell rows, 5Ch as "¥" and 7Eh as "‾".
std::string sjis_to_utf8(std::string_view sjis);
// Each character without a Shift-JIS form becomes replacement, counted in replaced.
std::string utf8_to_sjis(std::string_view utf8, std::string_view replacement, int& replaced);
// Refuses what has no Shift-JIS form: false, with the byte offset of the first such character
// (or of ill-formed UTF-8) in bad.
bool utf8_to_sjis_exact(std::string_view utf8, std::string& out, std::size_t& bad);
