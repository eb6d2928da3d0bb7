// How long one wait may sleep: an idle screen without a clock sleeps until input, a shown
// clock wakes it when the second turns, and the caller's limit and front-end deadlines
// still come first.
#include <gtest/gtest.h>

#include <optional>

#include "machine.h"
#include "machine_wait.h"

namespace pc98 {
namespace {

TEST(WaitTimeout, OnlyAShownClockOrALimitEndsTheSleep) {
    struct Case {
        const char* what;
        int timeout_ms;
        bool clock_shown;
        int ms_into_second;
        std::optional<long long> deadline_left_ms;
        int expected;
    };
    const Case cases[] = {
        {"no clock, no limit: until input", -1, false, 250, std::nullopt, -1},
        {"no clock: the caller's limit, however long", 5000, false, 250, std::nullopt, 5000},
        {"clock: the next whole second", -1, true, 250, std::nullopt, 750},
        {"clock just past the second: nearly a whole one", -1, true, 0, std::nullopt, 1000},
        {"clock, shorter limit first", 100, true, 250, std::nullopt, 100},
        {"clock, longer limit: the second first", 900, true, 250, std::nullopt, 750},
        {"no clock: a deadline", -1, false, 250, 30, 30},
        {"a deadline past: at once", -1, false, 250, -5, 0},
        {"a deadline after the second", -1, true, 900, 400, 100},
        {"a zero limit stays zero", 0, true, 250, 30, 0},
        {"a far deadline is kept in poll's range", -1, false, 0, 1LL << 40, 3600 * 1000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            wait_timeout_ms(c.timeout_ms, c.clock_shown, c.ms_into_second, c.deadline_left_ms),
            c.expected)
            << c.what;
}

TEST(WaitTimeout, AWaitTakesTheClockTickOnce) {
    machine_reset();
    machine().clock_shown = true;
    machine_wait(0);
    EXPECT_FALSE(machine().clock_shown);
}

}  // namespace
}  // namespace pc98
