// The COPY key (F12 in both front ends): a screenshot of the screen into the home directory.
// Its file name stands on line 25 for two seconds, then what was there comes back; when no
// file could be written the long beep says so instead.
#pragma once

#include <optional>

#include "frontend.h"
#include "machine.h"

namespace pc98 {

void copy_key(Machine& m, FrontEnd& fe);

// When the file name is due to go from line 25, while it is shown.
std::optional<SteadyTime> copy_notice_deadline();

// Once due, puts back line 25 in the cells that still show the name; cells the program wrote
// meanwhile keep what it wrote.
void copy_notice_expire(Machine& m, SteadyTime now);

// No name shown (tests).
void copy_notice_reset();

}  // namespace pc98
