// vCard, the line format phones, khard and Google exchange address cards in: cards written as
// version 3.0, which all of them read, and read from 2.1 (feature phones, Android), 3.0 and 4.0.
#pragma once

#include <array>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "book.h"

// The seven fields of a card in the book's order (kRead .. kNote), in UTF-8.
using CardFields = std::array<std::string, kFields>;

// True when the text holds kana or kanji.
bool written_in_japanese(const std::string& text);

// The family and the given name of a name: before a comma and after it ("Smith, John");
// otherwise a name written in Japanese has the family name first ("山田 太郎"), any other last
// ("John Smith"), at a blank or an ideographic space.
std::pair<std::string, std::string> family_and_given(const std::string& name);

// One card, CR LF and lines folded at 75 bytes between characters; N from family_and_given of
// the name. An address in Japanese of three words or more is split as an import joins ADR's
// parts (region, locality, the rest the street); any other is the street.
std::string write_vcard(const CardFields& card, const std::string& uid);

// One card of a file as read.
struct ReadCard {
    int number = 0;       // its place among the file's cards, from 1
    CardFields fields;    // of a refused card only the name, where it could be read
    std::string uid;      // empty for a card without one
    std::string refusal;  // why the card cannot be taken ("unknown CHARSET=KOI8-R"), or empty
    std::string text;     // of a card read, its bytes from BEGIN:VCARD to END:VCARD's line end
    // What the book does not hold of it: each property once, and the numbers and addresses
    // beyond those it holds as "TEL beyond two" and "ADR beyond one", each counted.
    std::map<std::string, int> dropped;
};

// Every card that text begins, in order: read, or refused when its text cannot be decoded
// (a charset or transfer encoding not known, bytes that are no character of the charset, no
// END:VCARD), so that nothing is ever taken garbled. The reading comes from the card's own
// readings first, X-PHONETIC-LAST-NAME with X-PHONETIC-FIRST-NAME, then SOUND;X-IRMC-N, and
// otherwise from its sort keys, SORT-AS of N, then SORT-STRING; without any it stays empty.
std::vector<ReadCard> read_vcards(std::string_view text);

// "card 3 (伊藤 美咲): unknown CHARSET=KOI8-R" of a refused card, the name left out when
// it is not known.
std::string refusal_text(const ReadCard& card);
