// The cards an import took from phones and other programs, kept as they came
// (item_originals.h), so that an export or a sync gives each back whole under its own UID,
// with only what was edited here changed.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "exchange_files.h"
#include "item_originals.h"
#include "vcard.h"

// original with the fields of the record (Shift-JIS) that differ from what the book makes of
// the card; none when original cannot be read or patched so.
std::optional<std::string> patched_card(std::string_view original, const CardFields& record,
                                        const std::string& stamp);

class CardOriginals {
  public:
    // The originals of the open book, matched with its records (Shift-JIS fields).
    explicit CardOriginals(const std::vector<CardFields>& records);

    // The original record r came from; none for a record of no original.
    const OriginalItem* original_of(int record) const;
    // What to write for record r: the original as it came, or patched with the edits of the
    // record (REV then stamp); none for a record of no original, of an original that is no
    // UTF-8 card of 3.0 or 4.0 with its FN, or of one that cannot be patched.
    std::optional<std::string> card_text(int record, const std::string& stamp) const;

    // The UIDs of the originals none of whose records is left.
    std::vector<std::string> gone() const;

    // At an import: card was taken as record (added, or found already there). A card without
    // a UID is kept under one made of its text, which an export writes into it.
    void keep(const ReadCard& card, const CardFields& record);
    // Forgets the originals none of whose records is left in records and saves; false with
    // the reason.
    bool save(const std::vector<CardFields>& records, std::string& reason);

  private:
    ItemOriginals originals_;
    std::vector<CardFields> records_;
    std::vector<OriginalClaim> claims_;
    std::vector<int> claimed_by_;
    UidMaker made_uids_;
};
