#include "waits.h"

#include "machine_wait.h"

void wait_for_input(int timeout_ms) {
    pc98::machine_wait(timeout_ms);
}

void sleep_ms(int ms) {
    pc98::machine_sleep(ms);
}
