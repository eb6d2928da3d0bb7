// The state of the mode loop that outlives a view: start mode, the moved-date and return-to
// bookkeeping, the date restored after a launch, the search hit, the copy clipboard, the
// start options and the main-menu cursor.
#pragma once

#include <string>

#include "calendar.h"

// Next-mode codes of the views.
enum : int {
    kModeMenu = 0,
    kModeLeave = -1,  // main menu, or the end of the program while the start mode is set
    kModeToday = 1,
    kModeWeekly = 2,
    kModeMonthly = 3,
    kModePlan = 4,
    kModeSearch = 5,
};

constexpr int kClipboardSize = 58;

struct ModeState {
    int start_mode = 0;          // 0 none, else the view to start in (kModeToday ...)
    bool moved_date = false;     // the shown date is not the system date
    int return_to = 0;           // the view Today mode was entered from (kModeWeekly, kModeMonthly)
    bool restored_date = false;  // a date came back in the state block after a launch
    Date saved_date;
    bool search_hit = false;  // Search hands an entry to Today mode
    char search_hit_text[80] = {};
    bool clipboard_full = false;
    char clipboard[kClipboardSize] = {};
    bool old_data_mode = false;
    int old_data_months = 0;

    // Start options.
    bool handover = false;      // /@: the graphics plane passes on to the next program
    bool keep_lines = false;    // /[
    char search_text[19] = {};  // /S
    bool menu_path_given = false;
    std::string menu_path;  // /M

    // Main-menu cursor and the item last highlighted.
    int menu_row = 1, menu_column = 0;
    int last_row = 1, last_column = 0;
};

ModeState& mode_state();
void mode_state_reset();
