// Shift-JIS helpers of the console library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

bool sjis_is_lead(unsigned char byte);
// The bytes of the character text starts with: 2 for a lead byte with a byte after it, else 1.
std::size_t sjis_char_length(const char* text);
void sjis_cut(char* text, int n);
// The JIS row and column (21h-7Eh each) of a two-byte character, as the printer takes it.
void sjis_to_jis(uint8_t lead, uint8_t trail, uint8_t& row, uint8_t& column);

// Copies text (at most text_size bytes, ending earlier at a zero byte) into out, cut to
// out_size - 1 bytes of whole characters, and terminates it.
void sjis_copy(char* out, std::size_t out_size, const char* text, std::size_t text_size);
// The same for a terminated text.
void sjis_copy(char* out, std::size_t out_size, const char* text);

// A string literal of the programs, written in the source as UTF-8. Only a literal lives as
// long as the run and keeps its bytes, which sj() relies on when it keeps a conversion by
// address: a pointer or a buffer does not convert to it.
struct Utf8Literal {
    template <std::size_t N>
    consteval Utf8Literal(const char (&literal)[N]) : text(literal) {}
    template <std::size_t N>
    Utf8Literal(char (&buffer)[N]) = delete;
    const char* text;
};

// The literal in Shift-JIS. The conversion is done once per literal and kept for the whole run.
const char* sj(Utf8Literal utf8);
// A text chosen at run time, converted each time.
std::string sjis_text(std::string_view utf8);

// A text given on the command line, in Shift-JIS: a shell gives UTF-8, which is converted; what
// is not UTF-8 (the suite's own launches pass Shift-JIS) is kept as it is.
std::string sjis_from_argument(const char* text);
