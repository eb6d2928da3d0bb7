#include "mode_state.h"

namespace {
ModeState g_mode_state;
}

ModeState& mode_state() {
    return g_mode_state;
}

void mode_state_reset() {
    g_mode_state = ModeState{};
}
