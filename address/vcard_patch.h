// An edit made here carried into the card a phone or a server wrote, as a change of the
// properties the book holds: its other numbers, e-mail addresses, birthday, company, photo and
// properties of others stay as they were, byte for byte.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "book.h"

// The UTF-8 value of each field changed here; an empty one removes the field's property.
using CardChange = std::array<std::optional<std::string>, kFields>;

// The first card of original with the change, its REV (when it has one) set to stamp
// ("20261205T101500Z"); none when original holds no card, or keeps a changed field where
// the patch does not reach (a reading in SORT-AS or SOUND).
std::optional<std::string> patch_card(std::string_view original, const CardChange& change,
                                      const std::string& stamp);
