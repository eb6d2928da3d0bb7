// The bracketed part of an entry's text, which the launches and the search take as their
// argument: "call [03-1234-5678]" gives "03-1234-5678".
#pragma once

#include <cstddef>

constexpr std::size_t kEntryTextSize = 80;
constexpr std::size_t kExtractSize = 80;  // up to 79 bytes and a NUL

// Looks in the 80 bytes of text (up to its NUL) for the first "[" that is a character of its
// own (not the second byte of a two-byte character) and copies what follows it into out, up
// to the next such "]" or the end of the text. For a telephone number every byte copied must
// be a digit, "-", a blank or ","; anything else means no number was found. Returns whether
// something was found; out is empty when not.
bool extract_bracketed(const char* text, bool telephone, char (&out)[kExtractSize]);
