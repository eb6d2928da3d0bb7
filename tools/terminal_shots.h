// Pictures of what a terminal shows of every screen of both programs (zkscreencheck
// --terminal-shots).
#pragma once

#include <string>

// Writes the pictures into dir; 0 when all were written.
int write_terminal_shots(const std::string& dir);
