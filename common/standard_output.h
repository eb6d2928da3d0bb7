// Standard output of the options whose job is their output (the agenda, the exports and
// sheets to "-", the usage): a write that does not go out (a full disk, /dev/full) is said
// once on stderr with the system's reason, and the run ends with status 1.
#pragma once

#include <string_view>

// Writes the bytes and flushes them; false, said on stderr after "program: ", when they did
// not all go out.
bool write_standard_output(const char* program, std::string_view bytes);

// Flushes what is left; false, said on stderr unless a write said so already, when it or
// any earlier write to standard output failed.
bool standard_output_flushed(const char* program);
