// The manager's side of the loader area: the handshake and the command tail of the console
// library, and the state block that brings the restarted manager back to the day it showed.
#pragma once

#include <cstdint>

#include "loader_handshake.h"

constexpr int kStateBlockSize = 50;

// Takes the date of a state block marked "1" as the saved date, with start mode Today.
void restore_state();
