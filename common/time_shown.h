// The time of day on screen, kept while the program waits for a key.
#pragma once

#include <cstdint>

void clock_show(int column, int line);
// "TIME" in the configured colour at (label_column, line), the time from clock_column, its
// cells up to last_column in cyan.
void show_time(int label_column, int line, int clock_column, int last_column);
// The next key, accepted (clicked, typeahead discarded); show runs before each wait, so a
// clock on screen keeps time while the user thinks.
uint16_t key_wait_accepted(void (*show)());
