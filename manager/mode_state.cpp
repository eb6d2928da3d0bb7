#include "mode_state.h"

#include "program_state.h"

namespace {
ModeState g_mode_state;
const bool kStateReset = register_state_reset(mode_state_reset);
}  // namespace

ModeState& mode_state() {
    return g_mode_state;
}

void mode_state_reset() {
    g_mode_state = ModeState{};
}
