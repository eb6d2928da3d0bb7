// Bytes written as a mark and two hex digits ("%2F", "=E9"): what the sync's status file and
// QUOTED-PRINTABLE text share.
#pragma once

#include <string>
#include <string_view>

// text with each mark and its two hex digits (either case) made the byte again; false when a
// mark lacks them.
bool hex_unescaped(std::string_view text, char mark, std::string& out);
