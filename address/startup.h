// The address program from its start to its end: the command line, configuration, the
// address file and the screen, the start mode or the main screen, then the exit sequence.
#pragma once

// The whole run; the exit status (always 0).
int run_address_program(int argc, const char* const* argv);
