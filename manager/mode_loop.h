// The loop that passes the user from the main menu to the views and between them, and the
// end sequence that writes changed data and gives the machine back.
#pragma once

// Runs from the first view (the start mode's, or the main menu) until the program ends,
// and runs leave_program.
void run_mode_loop();

// Writes the changed data (asking unless a start option is in force) and shuts the screen
// down.
void leave_program();
