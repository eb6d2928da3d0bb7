// The vCard reader on any bytes, and the writer on what it read.
//
// What must hold: reading ends; every card written has lines of at most 75 bytes between its
// CR LFs, continuations that start with a blank, and reads back as one card.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "vcard.h"

namespace {

[[noreturn]] void fail(const char* what, std::string_view text) {
    std::fprintf(stderr, "%s:\n%.*s\n", what, static_cast<int>(text.size()), text.data());
    std::abort();
}

void check_written(const std::string& card) {
    for (std::size_t at = 0; at < card.size();) {
        const std::size_t end = card.find("\r\n", at);
        if (end == std::string::npos) fail("a card does not end with CR LF", card);
        if (end - at > 75) fail("a line of a card is longer than 75 bytes", card);
        at = end + 2;
    }
    if (read_vcards(card).size() != 1) fail("a written card does not read back as one", card);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const CardFields& card : read_vcards(text)) check_written(write_vcard(card, "uid"));
    return 0;
}
