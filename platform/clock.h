// The time the programs go by, and the one wait in which they give up the processor. It is the
// system's clock unless a test installs its own, whose time moves only while the program
// waits: the modem's pauses of seconds then take none.
#pragma once

#include <poll.h>

#include <chrono>

namespace host {

class Clock {
  public:
    virtual ~Clock() = default;
    // For pauses and timeouts.
    virtual std::chrono::steady_clock::time_point steady() = 0;
    // The time of day.
    virtual std::chrono::system_clock::time_point wall() = 0;
    // poll(): until a descriptor is ready or timeout_ms (negative: no limit) have passed.
    virtual int wait(pollfd* fds, nfds_t count, int timeout_ms) = 0;
};

Clock& clock();

// Puts the clock in place of the system's; nullptr brings the system's back.
void clock_install(Clock* clock);

}  // namespace host
