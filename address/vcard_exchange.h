// The address book as vCards for phones, khard and Google, and their cards into the book.
// Imports save through the data-file layer, so they merge with a book open on screen.
#pragma once

#include <string>
#include <vector>

#include "exchange_files.h"
#include "vcard.h"

// path "-" is standard output; the exit status: 0, or 1 when the book could not be read or
// the file written.
int export_vcf(const char* path);
// One .vcf file per card, named by its UID (khard, vdirsyncer).
int export_vcard_vdir(const char* folder);
// An .vcf file, or every .vcf file of a folder. Tells on stderr what was added, found present,
// changed or refused; 0, or 1 when something was refused or could not be read or saved.
int import_vcf(const char* path);

// ---- What the sync shares with the export and import. ----

// Opens the address book for a run from the shell; false, said on stderr, when it cannot be read.
bool open_book_from_shell();
// The fields of every record, as Shift-JIS without the blanks that pad them.
std::vector<CardFields> book_records();
// The REV of a card that came from elsewhere and was edited here: when its edited form was
// first exported, kept in $XDG_STATE_HOME/zk, so that an unchanged card is written as the same
// bytes.
constexpr char kCardStampsName[] = "zkmadd-stamps";

// The UID an export gives a record (its Shift-JIS fields).
std::string card_uid(const CardFields& sjis, UidMaker& uids);
// Appends a record of those fields; false when the book is full.
bool add_record(const CardFields& sjis);

// After the book was saved on screen: the originals of cards removed here go with them. A
// store that cannot be written keeps them until the next import or sync.
void forget_removed_cards();
