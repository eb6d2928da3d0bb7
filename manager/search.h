// Search: the personal schedule lines that hold a text, a hit to open in Today mode, and the
// hits written to SEARCH.TXT.
#pragma once

// Runs the view: every hit, in pages of 16 turned by the cursor and the ROLL keys (with
// DOS_LIMITS:+ at most 15 hits, and a 16th refuses the search as the DOS program did).
// 1 when a hit was chosen (the shown date and the search hit are then set for Today mode),
// 0 otherwise. A text in mode_state().search_text is taken once into the field: searched at
// once when the start mode is kModeSearch, else shown in the prompt.
int run_search();

// Writes every hit of the last search to SEARCH.TXT in the home directory, one line each with
// CR LF; 1 when written.
int write_search_file();
