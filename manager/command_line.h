// The long options of the schedule manager, for scripts and the shell: usage, version and the
// agenda on standard output, with no terminal and no loader.
#pragma once

#include "long_options.h"

CommandLineRun run_manager_options(int argc, const char* const* argv);
