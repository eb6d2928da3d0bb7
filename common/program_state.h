// Every module's state as a program starts with it, in one call, so that no module's state
// (a busy save slot, a cursor, a search) carries over from one test to the next.
#pragma once

using StateReset = void (*)();

// A module of a program (manager/, address/) adds its reset once, at static initialisation:
// the console library cannot name them. Returns true, for the module's registration constant.
bool register_state_reset(StateReset reset);

// The machine, the host's fixed clock and copy notice, the console library's save slots,
// configuration, serial rings, data files and input method, and every registered module.
void program_state_reset();
