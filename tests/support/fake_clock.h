// A clock for tests whose time stands still until the program waits: a wait that nothing
// ends moves it on by the whole timeout at once, so that pauses of seconds take none. What is
// ready (a pseudo-terminal served from the idle hook) is still served as it comes.
#pragma once

#include <poll.h>

#include <chrono>

#include "clock.h"

class FakeClock : public host::Clock {
  public:
    FakeClock() { host::clock_install(this); }
    ~FakeClock() override { host::clock_install(nullptr); }
    FakeClock(const FakeClock&) = delete;
    FakeClock& operator=(const FakeClock&) = delete;

    std::chrono::steady_clock::time_point steady() override { return steady_start_ + passed_; }
    std::chrono::system_clock::time_point wall() override { return wall_start_ + passed_; }
    int wait(pollfd* fds, nfds_t count, int timeout_ms) override {
        if (timeout_ms < 0) return poll(fds, count, -1);
        const int ready = poll(fds, count, 0);
        if (ready == 0) passed_ += std::chrono::milliseconds(timeout_ms);
        return ready;
    }

    std::chrono::milliseconds passed() const { return passed_; }

  private:
    std::chrono::steady_clock::time_point steady_start_ = std::chrono::steady_clock::now();
    std::chrono::system_clock::time_point wall_start_ = std::chrono::system_clock::now();
    std::chrono::milliseconds passed_{0};
};
