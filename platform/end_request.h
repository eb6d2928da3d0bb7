// Hang-up (the terminal window closed, ssh dropped) and termination end the program only once
// its unsaved work is safe: the signal handler only notes the signal, and the machine's wait,
// where the program spends its idle time, runs the program's rescue, gives the terminal back
// and then ends the program with the signal.
#pragma once

namespace pc98 {

// Takes SIGHUP, SIGTERM and SIGINT from now on, except those ignored when the program started
// (nohup keeps its meaning).
void end_requests_start();

// What runs before the program ends on such a signal: it writes unsaved work somewhere safe.
void set_end_rescue(void (*rescue)());

// The descriptor that becomes readable when a request came, for the wait's poll; -1 before
// end_requests_start.
int end_request_fd();

// Asks for the end as the signal would: for a terminal that is gone without a hang-up.
void request_end(int sig);

// Ends the program when a request came: the rescue, the front end stopped, then the signal.
void end_if_requested();

}  // namespace pc98
