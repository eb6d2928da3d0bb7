// zkmadd: the address book.
#include "command_line.h"
#include "programs.h"
#include "startup.h"

int main(int argc, char** argv) {
    const CommandLineRun run = run_address_options(argc, argv);
    if (run.handled) return run.status;
    if (!screen_start("ZK address book")) return 1;
    const int status = run_address_program(argc, argv);
    screen_stop();
    return status;
}
