/*
 * Turns an import's UTF-8 fields into the Shift-JIS text a record takes and back, and packs a
 * record's fields into one string that can be hashed or compared.
 */
#include "card_fields.h"

#include <algorithm>

#include "book.h"
#include "exchange_files.h"
#include "sjis.h"
#include "utf8_text.h"

namespace {

// A field as the record holds it: Shift-JIS, one line, cut to 48 bytes of whole characters.
std::string record_field(const std::string& utf8, int& replaced, bool& cut_off) {
    std::string text = utf8;
    // Runs before the conversion, because a line feed left in a field would split it in two in
    // card_unit. The unsigned cast keeps UTF-8 bytes from 0x80 up out of the test.
    std::replace_if(
        text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }, ' ');
    const std::string sjis = utf8_to_sjis(text, kNoShiftJis, replaced);
    char cut[kFieldText + 1];
    sjis_copy(cut, sizeof cut, sjis.c_str());
    std::string field(cut);
    // Compared before the trailing spaces go, so that stripping them does not count as a cut.
    cut_off = field.size() < sjis.size();
    field.erase(field.find_last_not_of(' ') + 1);
    return field;
}

}  // namespace

CardFields record_fields(const CardFields& utf8, int& replaced, int* cut) {
    CardFields fields;
    for (int k = 0; k < kFields; ++k) {
        bool cut_off = false;
        fields[k] = record_field(utf8[k], replaced, cut_off);
        if (cut != nullptr && cut_off) ++*cut;
    }
    return fields;
}

CardFields utf8_fields(const CardFields& sjis) {
    CardFields utf8;
    for (int k = 0; k < kFields; ++k) utf8[k] = sjis_to_utf8(sjis[k]);
    return utf8;
}

std::string card_unit(const CardFields& sjis) {
    std::string unit;
    for (const std::string& field : sjis) unit += field + "\n";
    return unit;
}

CardFields card_unit_fields(std::string_view unit) {
    CardFields fields;
    for (std::string& field : fields) {
        const std::size_t end = unit.find('\n');
        field = unit.substr(0, end);
        // A short unit leaves the rest empty: "a\nb" gives "a", "b" and five empty fields.
        unit.remove_prefix(end == std::string_view::npos ? unit.size() : end + 1);
    }
    return fields;
}

Losses card_losses(const ReadCard& card, int cut) {
    Losses losses;
    losses.cut = cut > 0 ? 1 : 0;
    losses.dropped = card.dropped;
    return losses;
}
