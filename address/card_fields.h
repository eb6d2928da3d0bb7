// A card's fields as the book holds them: what an import makes of a card, and a record as one
// unit of bytes for the sync and the originals of imported cards.
#pragma once

#include <string>
#include <string_view>

#include "exchange_files.h"
#include "vcard.h"

// The record's fields an import makes of a card's UTF-8 fields: Shift-JIS, one line each, cut
// to the field's room; replaced counts the characters Shift-JIS has not, cut the fields cut.
CardFields record_fields(const CardFields& utf8, int& replaced, int* cut = nullptr);

CardFields utf8_fields(const CardFields& sjis);

// A record's Shift-JIS fields without their padding, each ended by a line feed, and back.
std::string card_unit(const CardFields& sjis);
CardFields card_unit_fields(std::string_view unit);

// What the book does not hold of a card taken with cut fields cut, for a summary.
Losses card_losses(const ReadCard& card, int cut);
