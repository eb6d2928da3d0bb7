// The clock: local time of the system clock, so that faketime can set any date.
#include <ctime>

#include "host.h"

namespace host {
namespace {

std::optional<DateTime> g_fixed_clock;

}  // namespace

DateTime now() {
    if (g_fixed_clock) return *g_fixed_clock;
    return local_time(std::time(nullptr));
}

DateTime local_time(long long seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    localtime_r(&t, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_wday,
            tm.tm_hour,        tm.tm_min,     tm.tm_sec};
}

void set_clock_for_tests(std::optional<DateTime> fixed) {
    g_fixed_clock = fixed;
}

}  // namespace host
