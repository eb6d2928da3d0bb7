// shell_quote_append: whatever the text, /bin/sh must read back exactly that text (or, when
// cut, a prefix of whole characters) as one word, and nothing outside the buffer and the limit
// may be written. The word is read back by a small decoder of sh's quoting here, so that no
// shell runs per input.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "shell_quote.h"

namespace {

// The one word sh makes of text: '...' keeps every byte up to the next quote, and outside
// quotes a backslash keeps the byte after it (before a newline it continues the line and is
// dropped with it). nullopt when text is not exactly one quoted word: an unterminated quote, a
// backslash at the end, or an unquoted byte of any other kind, which this quoting never leaves
// (blanks, ";", "|", "$" and the rest would be read by the shell).
std::optional<std::string> shell_word(std::string_view text) {
    std::string word;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\'') {
            const std::size_t close = text.find('\'', i + 1);
            if (close == std::string_view::npos) return std::nullopt;
            word.append(text.substr(i + 1, close - i - 1));
            i = close;
        } else if (text[i] == '\\' && i + 1 < text.size()) {
            if (text[++i] != '\n') word += text[i];
        } else {
            return std::nullopt;
        }
    }
    return word;
}

// The length of text quoted as the header has it: in single quotes, each ' as '\''.
std::size_t quoted_length(std::string_view text) {
    return text.size() + 2 +
           3 * static_cast<std::size_t>(std::count(text.begin(), text.end(), '\''));
}

[[noreturn]] void fail(const char* what, std::string_view command) {
    std::fprintf(stderr, "shell_quote_append: %s; command: [%.*s]\n", what,
                 static_cast<int>(command.size()), command.data());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const std::size_t buffer_size = in.ConsumeIntegralInRange<std::size_t>(1, 160);
    const std::size_t limit = in.ConsumeIntegralInRange<std::size_t>(0, 200);
    const bool cut = in.ConsumeBool();
    const std::size_t start = in.ConsumeIntegralInRange<std::size_t>(0, buffer_size - 1);
    const std::string remaining = in.ConsumeRemainingBytesAsString();
    const std::string text(remaining.c_str());  // the text ends at its first zero byte

    // The buffer has exactly its size, so a write past it is caught.
    const auto command = std::make_unique<char[]>(buffer_size);
    std::memset(command.get(), 'c', start);
    command[start] = '\0';

    const bool whole = shell_quote_append(command.get(), buffer_size, limit, text.c_str(), cut);

    const std::size_t length = strnlen(command.get(), buffer_size);
    const std::string_view result(command.get(), length);
    if (length == buffer_size) fail("the command is not terminated in its buffer", result);
    if (length > std::max(start, std::min(limit, buffer_size - 1)))
        fail("the command grew past its limit", result);
    if (result.substr(0, std::min(start, length)) != std::string(start, 'c'))
        fail("the command before the argument changed", result);
    if (start + quoted_length(text) <= std::min(limit, buffer_size - 1) && !whole)
        fail("a text that fits was not appended whole", result);

    const std::string_view appended = result.substr(std::min(start, length));
    if (appended.empty()) {
        if (whole) fail("appended nothing but reported the whole text", result);
        return 0;
    }
    if (!whole && !cut) fail("a refused text left part of itself behind", result);
    const std::optional<std::string> word = shell_word(appended);
    if (!word) fail("the argument is not one quoted word", result);
    if (whole && *word != text) fail("the shell reads another text", result);
    if (!whole) {
        if (word->size() >= text.size() || text.compare(0, word->size(), *word) != 0)
            fail("the cut text is not a shorter prefix of the text", result);
        if (!fuzz::ends_whole(text, word->size()))
            fail("the cut text ends inside a two-byte character", result);
    }
    return 0;
}
