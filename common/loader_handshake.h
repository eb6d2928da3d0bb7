// The running program's side of the loader area: the handshake, the command left for the
// loader to run, and the state block that the loader keeps across a restart.
#pragma once

#include <cstdint>

// The loader's status before this call (1 or 2 when it started us; the status is now 1), or
// 0 when the parent is not the loader (nothing is written then).
int check_loader();
// Leaves the command for the loader to run after the program ends; 1 when the loader was
// found, 0 otherwise.
int request_loader_command(const char* command);
// The state buffer's capacity; min(length, capacity) bytes are copied. 0 without a loader.
int store_state_block(const uint8_t* block, int length);
int fetch_state_block(uint8_t* block, int length);

// Makes the operations work on area (a whole loader area, or nullptr for none) instead of the
// loader's (tests).
void loader_link_set_area(uint8_t* area);
