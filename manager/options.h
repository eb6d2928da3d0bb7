// The command line of the manager: /@ /G /M /T /W /O /P /S /[ (the first character of an
// argument is not looked at, the second in either case).
#pragma once

// Sets the start options of mode_state() and, for /G, the flat frames of config().
void parse_command_line(int argc, const char* const* argv);
