// Key scripts that also hold and release SHIFT, for the views that step fast while it is
// held: each step sets the shift state and then presses its key (or none), one step per wait.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "support/headless_host.h"

namespace manager_test {

struct Press {
    uint16_t key = 0;   // 0: only the shift state changes
    uint8_t shift = 0;  // the shift state byte from this step on
};

// What the machine showed while the program waited before a step.
struct Moment {
    pc98::TextVram text;
    int long_beeps = 0;
    int shown_page = 0;
};

// Feeds the presses; seen[k] is the machine after k of them. A script that runs out fails
// the test, releases SHIFT and presses Q.
inline void feed_presses(std::vector<Press> presses, std::vector<Moment>& seen) {
    seen.clear();
    pc98::headless_set_idle(
        [&seen, presses = std::move(presses), next = size_t{0}](pc98::Machine& m) mutable {
            if (!m.keys.empty()) return;
            seen.push_back({m.text, pc98::headless()->long_beeps(), m.shown_page});
            Press press{0x1071, 0};
            if (next < presses.size()) {
                press = presses[next++];
            } else {
                ADD_FAILURE() << "the view wants more steps than the script has";
            }
            m.shift = press.shift;
            if (press.key != 0)
                pc98::machine_push_key(static_cast<uint8_t>(press.key >> 8),
                                       static_cast<uint8_t>(press.key));
        });
}

}  // namespace manager_test
