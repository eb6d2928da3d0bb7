// The main menu: the title, the mode menu with its cursor, the calendar and the summary of
// the selected day, and the keys that open the views.
#pragma once

// What run_main_menu returns when the user chose to end the program: leave_program is due.
constexpr int kMenuEnd = -2;

// Draws the menu and runs its key loop; returns the view to enter (a next-mode code of
// mode_state.h) or kMenuEnd.
int run_main_menu();
