// The entries a list on screen shows, with the line offsets by which they are edited and
// deleted.
#pragma once

struct listed_entry {
    int kind = 0;        // 0 a personal schedule or a monthly event, 1 a weekly event
    int offset = 0;      // where the entry's line starts in its file image
    char text[80] = {};  // the stored value after the key, starting with its blank
};

constexpr int kPersonalEntries = 36;
constexpr int kEventEntries = 20;
constexpr int kPlanEntries = 20;

struct ListedEntries {
    listed_entry personal[kPersonalEntries];
    char personal_display[kPersonalEntries][80] = {};
    int personal_loaded = 0;  // entries loaded
    int personal_last = 0;    // index of the last one, 0 when none
    listed_entry events[kEventEntries];
    int events_listed = 0;
    int events_last = 0;
    listed_entry plans[kPlanEntries];
    int plans_listed = 0;
    int plans_last = 0;
};

ListedEntries& listed();
void listed_reset();

// Loads the personal array for the selected day, display copies cut to width.
void load_personal_array(int width);
// Prints the personal events of the selected day (monthly, then weekly) from first_line down
// while the line index stays within max_index; with store the event records are filled.
// Returns the index of the last printed line, 0 when none.
int list_personal_events(int column, int first_line, int width, int max_index, bool store);
