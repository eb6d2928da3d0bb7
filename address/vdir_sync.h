// The address book synced both ways with a vdir of .vcf files (kept in step with a CardDAV
// server by vdirsyncer), the cards mapped as the export and import map them.
#pragma once

// The status is ZKMADD.SYN in the home. Tells on stderr what went where; the exit status: 0,
// or 1 when something could not be read, held, saved or written, or when the sync would
// remove most of the cards on one side and force_delete is not set.
int sync_card_vdir(const char* folder, bool force_delete);
