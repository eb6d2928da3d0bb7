// The terminal front end: the 80 x 25 screen drawn in the middle of the alternate screen,
// keys decoded from the terminal's input.
#pragma once

#include <memory>

#include "frontend.h"

namespace pc98 {

// Null when standard input or output is not a terminal (with a message on stderr).
std::unique_ptr<FrontEnd> make_terminal_frontend();

}  // namespace pc98
