// The manager from its start to its end: the loader handshake, configuration, data, screen,
// then the mode loop.
#pragma once

// The exit status: 1 when the manager was not started by its loader, else 0.
int run_manager(int argc, const char* const* argv);
