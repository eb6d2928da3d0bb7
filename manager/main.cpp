// zkmanag-main: the schedule manager proper, started by the loader zkmanag.
#include "frontend.h"
#include "startup.h"

int main(int argc, char** argv) {
    if (!pc98::frontend_start()) return 1;
    const int status = run_manager(argc, argv);
    pc98::frontend_stop();
    return status;
}
