// Text handed to /bin/sh as one word: an entry's bracketed text or a file path appended to a
// configured command. Inside single quotes the shell takes every byte as it is except the
// quote itself, so the quote is the one byte that needs care, and it is escaped wherever it
// stands: a quote is never the second byte of a Shift-JIS character, so a lead byte before
// it must not carry it into the text unescaped.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Appends text to command as one shell argument in single quotes (' as '\''), keeping the
// command within limit bytes (and its buffer of size bytes). When the whole text does not fit,
// cut allows it to be cut at a whole character, its quote still closed; otherwise nothing is
// appended. Returns whether the whole text went in.
bool shell_quote_append(char* command, std::size_t size, std::size_t limit, const char* text,
                        bool cut);

// The text as one shell argument in single quotes, whole.
std::string shell_quoted(std::string_view text);
