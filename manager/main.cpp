// zkmanag-main: the schedule manager proper, started by the loader zkmanag.
#include "command_line.h"
#include "programs.h"
#include "startup.h"

int main(int argc, char** argv) {
    const CommandLineRun run = run_manager_options(argc, argv);
    if (run.handled) return run.status;
    if (!screen_start("ZK manager")) return 1;
    const int status = run_manager(argc, argv);
    screen_stop();
    return status;
}
