#include "shell_quote.h"

#include <algorithm>
#include <cstring>

#include "sjis.h"

namespace {

// A quote ends the quoting, comes escaped and opens it again.
constexpr char kQuotedQuote[] = "'\\''";
constexpr std::size_t kQuotedQuoteLength = sizeof kQuotedQuote - 1;

std::size_t quoted_length(const char* bytes, std::size_t n) {
    std::size_t length = 0;
    for (std::size_t i = 0; i < n; ++i) length += bytes[i] == '\'' ? kQuotedQuoteLength : 1;
    return length;
}

// Quotes byte by byte: the character only decides where a cut may fall.
std::size_t put_quoted(char* out, const char* bytes, std::size_t n) {
    std::size_t used = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (bytes[i] == '\'') {
            std::memcpy(out + used, kQuotedQuote, kQuotedQuoteLength);
            used += kQuotedQuoteLength;
        } else {
            out[used++] = bytes[i];
        }
    }
    return used;
}

}  // namespace

bool shell_quote_append(char* command, std::size_t size, std::size_t limit, const char* text,
                        bool cut) {
    limit = std::min(limit, size - 1);
    const std::size_t start = std::strlen(command);
    std::size_t used = start;
    // Room for the closing quote is kept all along, so that a cut text still ends quoted.
    bool whole = used + 2 <= limit;
    if (whole) {
        command[used++] = '\'';
        for (const char* p = text; *p;) {
            const std::size_t n = sjis_char_length(p);
            if (used + quoted_length(p, n) + 1 > limit) {
                whole = false;
                break;
            }
            used += put_quoted(command + used, p, n);
            p += n;
        }
        command[used++] = '\'';
    }
    command[whole || cut ? used : start] = '\0';
    return whole;
}

std::string shell_quoted(std::string_view text) {
    std::string out(quoted_length(text.data(), text.size()) + 2, '\0');
    out[0] = '\'';
    put_quoted(out.data() + 1, text.data(), text.size());
    out.back() = '\'';
    return out;
}
