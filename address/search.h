// Finding records by the text of one field.
#pragma once

// The Sear action: choose a field and search it. Returns with the found record current, or
// with the first record current when the user gives up.
void search_records();

// Searches field number (1 Read ... 7 Note) for a text entered at the field, or for the
// start-up text of the "A" option the first time: 1 when a record was chosen (it is then
// the current record), 0 otherwise. The hits are listed 19 to a page, ROLL UP and ROLL DOWN
// turning them; with DOS_LIMITS:+ no more than 19 are found, and 19 ask for another search.
int search_field(int number);
