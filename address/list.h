// The record list of the address book: 17 rows with a highlight bar, paging, deleting and
// sorting; leaving makes the highlighted record the current record.
#pragma once

void show_list();

// "TIME" and the clock where the list screen and its dialogs keep them.
void show_list_clock();
