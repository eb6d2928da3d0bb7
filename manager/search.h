// Search: the personal schedule lines that hold a text, a hit to open in Today mode, and the
// hits written to SEARCH.TXT.
#pragma once

// Runs the view; 1 when a hit was chosen (the shown date and the search hit are then set for
// Today mode), 0 otherwise. A text in mode_state().search_text is taken once into the field:
// searched at once when the start mode is kModeSearch, else shown in the prompt.
int run_search();

// Writes the hits of the last search to SEARCH.TXT in the home directory, one line each with
// CR LF; 1 when written.
int write_search_file();
