// vCard, the line format phones, khard and Google exchange address cards in: cards written as
// version 3.0, which all of them read, and read from 3.0 and 4.0 (2.1 where it is the same).
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "book.h"

// The seven fields of a card in the book's order (kRead .. kNote), in UTF-8.
using CardFields = std::array<std::string, kFields>;

// One card, CR LF and lines folded at 75 bytes between characters.
std::string write_vcard(const CardFields& card, const std::string& uid);

// Every card in text, in order; with uids, their UIDs too (empty for a card without one).
std::vector<CardFields> read_vcards(std::string_view text,
                                    std::vector<std::string>* uids = nullptr);
