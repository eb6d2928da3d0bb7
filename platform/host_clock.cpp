// The clock: local time of the system clock, so that faketime can set any date.
#include <ctime>

#include "clock.h"
#include "host.h"

namespace host {
namespace {

class SystemClock : public Clock {
  public:
    std::chrono::steady_clock::time_point steady() override {
        return std::chrono::steady_clock::now();
    }
    std::chrono::system_clock::time_point wall() override {
        return std::chrono::system_clock::now();
    }
    int wait(pollfd* fds, nfds_t count, int timeout_ms) override {
        // An interrupted poll is not retried: the caller gets -1 with errno EINTR.
        return poll(fds, count, timeout_ms);
    }
};

SystemClock g_system_clock;
// Never null, so clock() needs no check.
Clock* g_clock = &g_system_clock;
std::optional<DateTime> g_fixed_clock;

}  // namespace

Clock& clock() {
    return *g_clock;
}

// Only the pointer is kept, so the installed clock must outlive its use; null brings the system
// clock back.
void clock_install(Clock* installed) {
    g_clock = installed ? installed : &g_system_clock;
}

DateTime now() {
    // A fixed date overrides the installed clock here only; clock().wall() still runs on.
    if (g_fixed_clock) return *g_fixed_clock;
    return local_time(std::chrono::system_clock::to_time_t(clock().wall()));
}

DateTime local_time(long long seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    localtime_r(&t, &tm);
    // tm counts years from 1900 and months from 0: 124 and 0 become 2024 and 1.
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_wday,
            tm.tm_hour,        tm.tm_min,     tm.tm_sec};
}

void set_clock_for_tests(std::optional<DateTime> fixed) {
    g_fixed_clock = fixed;
}

}  // namespace host
