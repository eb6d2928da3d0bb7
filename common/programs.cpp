#include "programs.h"

#include "current_frontend.h"
#include "frontend_start.h"
#include "host.h"
#include "machine_wait.h"

bool screen_start(const char* title) {
    return pc98::frontend_start(title);
}

void screen_stop() {
    pc98::frontend_stop();
}

int process_id() {
    return host::process_id();
}

int run_shell_command(const char* command) {
    return host::run_shell_command(command);
}

int run_shell_command_on_screen(const char* command) {
    pc98::machine_present();
    pc98::frontend().suspend();
    const int status = host::run_shell_command(command);
    pc98::frontend().resume();
    return status;
}
