// The address book as vCards for phones, khard and Google, and their cards into the book.
// Imports save through the data-file layer, so they merge with a book open on screen.
#pragma once

// path "-" is standard output; the exit status: 0, or 1 when the book could not be read or
// the file written.
int export_vcf(const char* path);
// One .vcf file per card, named by its UID (khard, vdirsyncer).
int export_vcard_vdir(const char* folder);
// An .vcf file, or every .vcf file of a folder. Tells on stderr what was added, found present,
// changed or refused; 0, or 1 when something was refused or could not be read or saved.
int import_vcf(const char* path);
