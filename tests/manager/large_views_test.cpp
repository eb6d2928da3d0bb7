// The views over images of 100,000 lines: every key that writes no file, adding, editing and
// deleting entries among them, is answered within milliseconds, and the first screen comes at
// once; no view goes through a whole image to draw.
#include <gtest/gtest.h>
#include <time.h>

#include <cstdio>
#include <string>
#include <vector>

#include "manager_screen.h"
#include "mode_loop.h"

namespace manager_test {
namespace {

// The processor time of this thread, in seconds: what a key costs, whatever else the machine
// is doing.
double cpu_seconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// count lines, per_key of them under each key that key_of gives for 0, 1, 2 ...
template <typename KeyOf>
std::string keyed_lines(int count, int per_key, KeyOf key_of) {
    std::string lines;
    for (int n = 0; n < count; ++n)
        lines += schedule_line(key_of(n / per_key), "entry " + std::to_string(n % per_key));
    return lines;
}

// The days from 1994 on, 31 to a month.
std::string day_key(int day, bool with_day) {
    char key[16];
    std::snprintf(key, sizeof key, "%04d/%02d", 1994 + day / 372, day / 31 % 12 + 1);
    if (!with_day) return key;
    return key + ("/" + std::to_string(day % 31 + 101).substr(1));
}

class LargeViewsTest : public ManagerScreenTest {
  protected:
    // Answers each wait with the next key and notes when the wait began; once the keys run
    // out, N (to the question whether to write the files) until the program ends.
    void play(std::vector<uint16_t> keys) {
        pc98::headless_set_idle(
            [this, keys = std::move(keys), next = std::size_t{0}](pc98::Machine& m) mutable {
                if (!m.keys.empty()) return;
                waits_.push_back(cpu_seconds());
                const uint16_t key = next < keys.size() ? keys[next++] : kN;
                if (next > keys.size()) ++extra_;
                pc98::machine_push_key(static_cast<uint8_t>(key >> 8), static_cast<uint8_t>(key));
            });
    }

    std::vector<double> waits_;
    int extra_ = 0;
};

TEST_F(LargeViewsTest, EveryKeyIsAnsweredWithinMilliseconds) {
    set_date(2010, 6, 15);
    // Eight entries a day from 1994 to 2027, personal events on every day of the month and
    // weekday, nine plans a month for 900 years.
    write_file("ZKM_SCHE.DAT", keyed_lines(100000, 8, [](int day) { return day_key(day, true); }));
    const char* const weekdays[] = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};
    write_file("ZKM_PEVT.DAT", keyed_lines(100000, 1, [&](int n) {
                   return n % 2 ? weekdays[n / 2 % 7]
                                : "M/" + std::to_string(n / 2 % 31 + 101).substr(1);
               }));
    write_file("ZKM_PLAN.DAT",
               keyed_lines(100000, 9, [](int month) { return day_key(31 * month, false); }));
    std::string events;
    for (int n = 0; n < 5000; ++n) {
        char line[40];
        std::snprintf(line, sizeof line, "%02d/%02d event %d\r\n", n % 12 + 1, n % 28 + 1, n);
        events += line;
    }
    write_file("ZKM_EVET.DAT", events);

    const std::vector<uint16_t> typed = {kN, kE, kW};
    std::vector<uint16_t> keys = {kRollUp, kRollDown, kDown, kUp, kC, kSpace};
    // Today: days and months, pages, then an entry added, edited and deleted.
    keys.insert(keys.end(), {kT, kRight, kRight, kRollUp, kLeft, kDown, kPeriod, kComma, kI});
    keys.insert(keys.end(), typed.begin(), typed.end());
    keys.insert(keys.end(), {kReturn, kE});
    keys.insert(keys.end(), typed.begin(), typed.end());
    keys.insert(keys.end(), {kReturn, kD, kY, kTab, kDown});
    // Weekly, Monthly and Plan, each stepped.
    keys.insert(keys.end(), {kW, kRollUp, kDown, kTab, kRollDown, kM, kRight, kDown, kRollUp,
                             kRollDown, kP, kRollUp, kRollDown, kEsc, kEsc, kQ});

    const double started = cpu_seconds();
    load_schedule_files();
    play(keys);
    run_mode_loop();
    ASSERT_GT(waits_.size(), keys.size());
    EXPECT_LE(extra_, 3);

    const double first_screen = waits_[0] - started;
    double slowest = 0;
    std::size_t slowest_key = 0;
    for (std::size_t k = 1; k < waits_.size(); ++k) {
        const double seconds = waits_[k] - waits_[k - 1];
        if (seconds > slowest) {
            slowest = seconds;
            slowest_key = k - 1;
        }
    }
    std::printf(
        "100,000 lines: first screen %.3f s; slowest of %zu keys %.2f ms (key %zu), "
        "processor time\n",
        first_screen, waits_.size() - 1, slowest * 1000, slowest_key);
    EXPECT_LT(first_screen, 0.5);
    EXPECT_LT(slowest, 0.010) << "key " << slowest_key;
}

}  // namespace
}  // namespace manager_test
