/*
 * Gives imported cards back as they came, with only the fields edited in the book changed. The
 * constructor matches the kept originals with the records by hash, and original_of, card_text and
 * gone answer from that match. An import calls keep for each card it took and then save, which
 * matches anew. Neither refreshes the match made at construction.
 */
#include "card_originals.h"

#include "book.h"
#include "card_fields.h"
#include "content_lines.h"
#include "exchange_files.h"
#include "utf8_text.h"
#include "vcard_patch.h"

namespace {

std::vector<HereUnit> here_units(const std::vector<CardFields>& records) {
    std::vector<HereUnit> units;
    // The same pair that keep stores with an original: a hash of the whole record and one of the
    // name alone, which an edit of the other fields leaves equal. Both places must hash alike, or
    // a kept card no longer finds its record.
    for (const CardFields& record : records)
        units.push_back({content_hash(card_unit(record)), content_hash(record[kName])});
    return units;
}

// What the readers of an export take: a card of 3.0 or 4.0 in UTF-8 with its FN. A feature
// phone's 2.1 card in Shift-JIS goes out as the book makes it.
bool exportable(std::string_view card) {
    if (!is_utf8(card)) return false;
    bool version = false, named = false;
    const ContentLines lines(card);
    for (const ContentLine& line : lines.lines()) {
        const std::string name = property_name(line.text);
        const std::string_view value = property_value(line.text);
        version = version || (name == "VERSION" && (value == "3.0" || value == "4.0"));
        named = named || name == "FN";
    }
    return version && named;
}

// A card that came without a UID gets the one it is kept under: khard and the syncers know a
// card by it.
std::string with_uid(const std::string& card, const std::string& uid) {
    // The search ends at the first END, and the new line takes its place there, so the UID falls
    // inside the card.
    ContentLines lines(card);
    for (std::size_t i = 0; i < lines.lines().size(); ++i) {
        const std::string name = property_name(lines.lines()[i].text);
        if (name == "UID") return card;
        if (name == "END") {
            lines.insert(i, "UID:" + uid);
            return lines.text();
        }
    }
    return card;
}

}  // namespace

std::optional<std::string> patched_card(std::string_view original, const CardFields& record,
                                        const std::string& stamp) {
    const std::vector<ReadCard> cards = read_vcards(original);
    if (cards.empty() || !cards.front().refusal.empty()) return std::nullopt;
    int replaced = 0;
    // The original goes through the import's own conversion, so that what the import lost is not
    // taken for an edit. A note of 60 ASCII letters is held as 48; was has the same 48, and the
    // card keeps its 60.
    const CardFields was = record_fields(cards.front().fields, replaced);
    CardChange change;
    bool changed = false;
    for (int k = 0; k < kFields; ++k) {
        if (was[k] == record[k]) continue;
        change[k] = sjis_to_utf8(record[k]);
        changed = true;
    }
    // Without an edit the stamp is not used, and the text stays as it came.
    if (!changed) return std::string(original);
    return patch_card(original, change, stamp);
}

CardOriginals::CardOriginals(const std::vector<CardFields>& records)
    : originals_(book().path), records_(records) {
    // The call also fills claimed_by_: for each record an index into claims_, negative when no
    // original matches.
    claims_ = claim_units(originals_, here_units(records_), claimed_by_);
}

// record is an index into the records given to the constructor, and must be within them.
const OriginalItem* CardOriginals::original_of(int record) const {
    const int claim = claimed_by_[static_cast<std::size_t>(record)];
    return claim < 0 ? nullptr : claims_[static_cast<std::size_t>(claim)].item;
}

std::optional<std::string> CardOriginals::card_text(int record, const std::string& stamp) const {
    const OriginalItem* original = original_of(record);
    if (original == nullptr || !exportable(original->text)) return std::nullopt;
    std::optional<std::string> text =
        patched_card(original->text, records_[static_cast<std::size_t>(record)], stamp);
    if (text) *text = with_uid(*text, original->uid);
    return text;
}

std::vector<std::string> CardOriginals::gone() const {
    std::vector<std::string> uids;
    for (const OriginalClaim& claim : claims_)
        if (claim.gone()) uids.push_back(claim.item->uid);
    return uids;
}

void CardOriginals::keep(const ReadCard& card, const CardFields& record) {
    // The text is kept without the made UID; card_text writes it in.
    const std::string uid = card.uid.empty() ? made_uids_.make("card", card.text) : card.uid;
    originals_.keep(
        {uid, {{content_hash(card_unit(record)), content_hash(record[kName]), ""}}, card.text});
}

bool CardOriginals::save(const std::vector<CardFields>& records, std::string& reason) {
    std::vector<int> claimed_by;
    // Matched again with the records passed in, since keep may have added originals that claims_
    // does not know.
    for (const OriginalClaim& claim : claim_units(originals_, here_units(records), claimed_by))
        if (claim.gone()) originals_.forget(std::string(claim.item->uid));
    return originals_.save(reason);
}
