// The long options of the address book: usage and version on standard output, with no
// terminal.
#pragma once

#include "long_options.h"

CommandLineRun run_address_options(int argc, const char* const* argv);
