#include "console_program.h"

#include <cstdio>
#include <cstdlib>

#include "current_frontend.h"
#include "encoding.h"
#include "machine.h"
#include "machine_wait.h"
#include "txt.h"

namespace {
ConsoleProgram g_program = ConsoleProgram::Manager;
}

ConsoleProgram console_program() {
    return g_program;
}
void console_set_program(ConsoleProgram program) {
    g_program = program;
}

void console_fatal(const char* message) {
    txt_print(40, 7, kRed, message, kNoEffect);
    pc98::machine_present();
    // Out of the alternate screen first: a message written on it would vanish with it.
    pc98::frontend_stop();
    std::fprintf(stderr, "%s\n", pc98::sjis_to_utf8(message).c_str());
    std::exit(1);
}
