// The DOS command line both programs take: options of a slash (or any mark) and one letter,
// in either case, with the rest of the argument as their value (/Mfile, /S text).
#pragma once

#include <span>

struct DosOption {
    char letter;  // upper case
    void (*apply)(const char* rest);
};

// Applies the options named in argv[1..argc-1], from the last argument to the first, so that
// the first of two conflicting options wins; unknown letters and bare marks are passed over.
void apply_dos_options(int argc, const char* const* argv, std::span<const DosOption> options);
