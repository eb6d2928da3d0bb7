/*
 * Puts the shared state back to its start by calling the library's own resets first, then those
 * that modules registered.
 */
#include "program_state.h"

#include <optional>
#include <vector>

#include "config.h"
#include "copy_key.h"
#include "data_file.h"
#include "gr.h"
#include "host.h"
#include "machine.h"
#include "serial.h"
#include "services.h"
#include "txt.h"

namespace {

std::vector<StateReset>& registered() {
    // Built on first use: the modules register from their own static initialisers.
    static std::vector<StateReset> resets;
    return resets;
}

}  // namespace

bool register_state_reset(StateReset reset) {
    registered().push_back(reset);
    return true;
}

void program_state_reset() {
    txt_slot_reset();
    gr_slot_reset();
    pc98::machine_reset();
    pc98::copy_notice_reset();
    host::set_clock_for_tests(std::nullopt);
    config_reset();
    serial_reset();
    data_files_reset();
    fep_reset();
    // Registration order across source files is not fixed, so no registered reset may count on
    // another having run before it.
    for (StateReset reset : registered()) reset();
}
