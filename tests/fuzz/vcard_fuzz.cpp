// The vCard reader on any bytes, the record an import makes of what it read, and the writer
// on it.
//
// What must hold: reading ends; cards are numbered in order; a refused card says why and
// keeps nothing but its name, which holds no control character; a card read holds UTF-8 only,
// so nothing garbled reaches the book, and its record is Shift-JIS of whole characters within
// the field, without control bytes and without a code of CP932's IBM rows (FAh-FCh), which
// the PC-98 lacks. Every card written has lines of at most 75 bytes between its CR LFs and
// reads back as one card with the same name, postcode, address and note.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "utf8_text.h"
#include "vcard.h"
#include "card_fields.h"

namespace {

[[noreturn]] void fail(const char* what, std::string_view text) {
    std::fprintf(stderr, "%s:\n%.*s\n", what, static_cast<int>(text.size()), text.data());
    std::abort();
}

void check_written(const CardFields& fields) {
    const std::string card = write_vcard(fields, "uid");
    for (std::size_t at = 0; at < card.size();) {
        const std::size_t end = card.find("\r\n", at);
        if (end == std::string::npos) fail("a card does not end with CR LF", card);
        if (end - at > 75) fail("a line of a card is longer than 75 bytes", card);
        at = end + 2;
    }
    const std::vector<ReadCard> back = read_vcards(card);
    if (back.size() != 1 || !back[0].refusal.empty())
        fail("a written card does not read back as one", card);
    for (const int k : {kPost, kAddr, kNote})
        if (back[0].fields[k] != fields[k]) fail("a written field reads back otherwise", card);
    if (!fields[kName].empty() && back[0].fields[kName] != fields[kName])
        fail("a written name reads back otherwise", card);
}

void check_record(const CardFields& utf8) {
    int replaced = 0;
    for (const std::string& field : record_fields(utf8, replaced)) {
        if (field.size() > kFieldText) fail("a record field is longer than its 48 bytes", field);
        // Paired as CP932 pairs them: the user-defined rows F0h-F9h, which the console library
        // takes for single bytes, are left to it.
        for (std::size_t i = 0; i < field.size(); ++i) {
            const auto byte = static_cast<unsigned char>(field[i]);
            if (byte < 0x20) fail("a record field holds a control byte", field);
            if (byte >= 0xFA && byte <= 0xFC) fail("a record field holds an IBM-row code", field);
            if ((byte >= 0x81 && byte <= 0x9F) || byte >= 0xE0) {
                if (i + 1 >= field.size()) fail("a record field ends in a lead", field);
                ++i;
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    int number = 0;
    for (const ReadCard& card : read_vcards(text)) {
        if (card.number != ++number) fail("the cards are not numbered in order", text);
        if (!card.refusal.empty()) {
            for (int k = 0; k < kFields; ++k)
                if (k != kName && !card.fields[k].empty())
                    fail("a refused card keeps a field", text);
            for (const char c : refusal_text(card))
                if (static_cast<unsigned char>(c) < 0x20) fail("a refusal holds a control", text);
            continue;
        }
        for (const std::string& field : card.fields)
            if (!is_utf8(field)) fail("a card read holds bytes that are no UTF-8", field);
        check_record(card.fields);
        check_written(card.fields);
    }
    return 0;
}
