// zkmadd: the address book.
#include "command_line.h"
#include "frontend.h"
#include "startup.h"

int main(int argc, char** argv) {
    const CommandLineRun run = run_address_options(argc, argv);
    if (run.handled) return run.status;
    if (!pc98::frontend_start("ZK address book")) return 1;
    const int status = run_address_program(argc, argv);
    pc98::frontend_stop();
    return status;
}
