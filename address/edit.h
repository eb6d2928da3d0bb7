// Adding, changing and deleting records on the record card.
#pragma once

// New (is_new not 0) or Edit of the current record. Afterwards the current record is the
// new or changed one, or the one current before when the editing was cancelled. Editing the
// empty slot of a book without records adds a record, so the end line is never written over.
void edit_record(int is_new);

// Asks whether the current record is to be deleted: 0 confirmed, 1 refused (a book of at
// most one record) or cancelled; show_clock keeps the clock of the screen under the dialog.
// The caller deletes.
int delete_dialog(void (*show_clock)());
