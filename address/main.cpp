// zkmadd: the address book.
#include "frontend.h"
#include "startup.h"

int main(int argc, char** argv) {
    if (!pc98::frontend_start()) return 1;
    const int status = run_address_program(argc, argv);
    pc98::frontend_stop();
    return status;
}
