// The help window with the keys of the main menu and of each view.
#pragma once

enum : int { kHelpMainMenu = 0, kHelpToday = 1, kHelpWeekly = 2, kHelpMonthly = 3, kHelpPlan = 4 };

// Shows the page until a key is pressed, then restores what lay under the window.
void show_help_window(int page);
