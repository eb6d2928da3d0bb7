// Shared by the manager's screen tests: a temporary home with data files, the headless machine
// fed one key press per wait, and the text cells read back as UTF-8.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "calendar.h"
#include "config.h"
#include "listed.h"
#include "mode_state.h"
#include "store.h"
#include "support/headless_host.h"
#include "support/key_codes.h"
#include "support/scratch.h"
#include "support/screen_cells.h"

namespace manager_test {

using namespace test_keys;

// One 80-byte line of a schedule file.
inline std::string schedule_line(const std::string& key, const std::string& value) {
    std::string text = key + " " + value;
    text.resize(78, ' ');
    return text + "\r\n";
}

// What the screen held while the program waited for the next key.
struct Seen {
    pc98::TextVram text;
    std::vector<uint8_t> pixels;
};

// A fresh machine, configuration, mode-loop state and store, a home folder of its own and
// the clock fixed on a date.
class ManagerScreenTest : public ::testing::Test {
  protected:
    void SetUp() override {
        start_headless_machine();
        set_date(1994, 3, 5);
    }
    void TearDown() override {
        pc98::headless_set_idle(nullptr);
        host::set_clock_for_tests(std::nullopt);
        release_images();
        store_reset();
    }

    // The system date; also the shown date and today's date, as the mode loop leaves them.
    static void set_date(int year, int month, int day) {
        const int weekday = weekday_of(year, month, day);
        host::set_clock_for_tests(host::DateTime{year, month, day, weekday, 10, 0, 0});
        take_system_date();
        date_state().calendar = date_state().today;
    }

    void write_file(const char* name, const std::string& bytes) const {
        std::ofstream(home_ + "/" + name, std::ios::binary) << bytes;
    }

    // Feeds one press per wait; seen_[k] is the screen after k presses. A script that runs
    // out fails the test and leaves with Q.
    void feed(std::vector<uint16_t> keys) {
        seen_.clear();
        pc98::headless_set_idle([this, keys = std::move(keys),
                                 next = size_t{0}](pc98::Machine& m) mutable {
            if (!m.keys.empty()) return;
            seen_.push_back(
                {m.text, std::vector<uint8_t>(m.pages[0].pixels.begin(), m.pages[0].pixels.end())});
            uint16_t key = kQ;
            if (next < keys.size()) {
                key = keys[next++];
            } else {
                ADD_FAILURE() << "the view wants more keys than the script has";
            }
            pc98::machine_push_key(static_cast<uint8_t>(key >> 8), static_cast<uint8_t>(key));
        });
    }

    TempHome temp_{"ZKM_SCH", "ZKM_PEV", "ZKM_PLA", "ZKM_EVE", "ZK_PRINT_FORMAT"};
    std::string home_ = temp_.path();
    std::vector<Seen> seen_;
};

}  // namespace manager_test
