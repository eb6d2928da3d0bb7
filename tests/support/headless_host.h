// The host as the tests of the views meet it: the machine with the headless front end (keys
// fed from the test, beeps counted), the keyboard's place of each character, a fixed clock,
// the files' attributes, and the conversion that expected texts are written with.
#pragma once

#include <memory>

#include "current_frontend.h"
#include "encoding.h"
#include "headless.h"
#include "host.h"
#include "keymap.h"
#include "machine.h"
#include "program_state.h"

// Every module as a program starts, on a clean machine shown by the headless front end.
inline void start_headless_machine() {
    program_state_reset();
    pc98::frontend_install(std::make_unique<pc98::HeadlessFrontEnd>());
}
