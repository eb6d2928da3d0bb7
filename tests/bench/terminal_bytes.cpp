// How many bytes the terminal front end writes per action, measured on the real programs
// through a terminal emulator: a highlight move on the main menu, a day-cursor move in
// Monthly, view switches, and a second of idling. Run build/tests/zk_terminal_bytes.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "e2e/programs.h"
#include "e2e/term_session.h"

namespace {

constexpr const char* kDown = "\x1b[B";
constexpr const char* kRight = "\x1b[C";
constexpr const char* kEscape = "\x1b";

// Bytes written in answer to the keys, once the screen has settled and shows `shown`
// (the title row of the screen the keys lead to); the program ends the run when it does not.
size_t bytes_for(TermSession& t, const std::string& keys, const char* shown, int quiet_ms = 300) {
    t.settle(quiet_ms);
    // Keys go right after the clock has turned, so that its next turn falls outside.
    const size_t idle = t.bytes_received();
    t.wait_until([&] { return t.bytes_received() != idle; }, 1100);
    const size_t before = t.bytes_received();
    t.send(keys);
    t.settle(quiet_ms);
    if (t.row(1).find(shown) == std::string::npos) {
        std::fprintf(stderr, "after %s the screen is not %s: %s\n", keys.c_str(), shown,
                     t.row(1).c_str());
        std::exit(1);
    }
    return t.bytes_received() - before;
}

size_t idle_bytes_per_second(TermSession& t, int seconds) {
    t.settle();
    const size_t before = t.bytes_received();
    t.wait_until([] { return false; }, seconds * 1000);
    return (t.bytes_received() - before) / static_cast<size_t>(seconds);
}

void report(const char* program, const char* action, size_t bytes) {
    std::printf("| %-8s | %-42s | %6zu |\n", program, action, bytes);
}

TermSession start_address(const std::string& home) {
    std::ofstream(home + "/ZKMADD.DAT", std::ios::binary) << "ADDRES_DAT_END:\r\n";
    return TermSession({bin_path("zkmadd")},
                       {"ZK_DISPLAY=term", "ZK_HOME=" + home, "COLORTERM=truecolor",
                        "ZKM_ADD=", "ZKDEF=", "ZKM_DAT="});
}

}  // namespace

int main() {
    std::printf("| program  | action                                     |  bytes |\n");
    std::printf("|----------|--------------------------------------------|--------|\n");
    {
        const std::string home = temp_home();
        const size_t start = [&] {
            TermSession probe = start_manager(home);
            probe.wait_until([&] { return probe.screen_contains("ver1.84"); });
            probe.settle();
            return probe.bytes_received();
        }();
        report("zkmanag", "start: the main menu, whole", start);
        TermSession t = start_manager(home);
        t.wait_until([&] { return t.screen_contains("ver1.84"); });
        report("zkmanag", "main menu: highlight move (down)", bytes_for(t, kDown, "VEvivozad"));
        report("zkmanag", "main menu: idle, per second", idle_bytes_per_second(t, 5));
        report("zkmanag", "view switch: main menu -> Monthly", bytes_for(t, "m", "Monthly"));
        report("zkmanag", "Monthly: day-cursor move (right)", bytes_for(t, kRight, "Monthly"));
        report("zkmanag", "Monthly: idle, per second", idle_bytes_per_second(t, 3));
        report("zkmanag", "Monthly: back to today", bytes_for(t, kEscape, "Monthly", 800));
        for (const auto& [key, view] : {std::pair{"m", "Monthly"}, std::pair{"t", "Today"},
                                        std::pair{"w", "Weekly"}, std::pair{"p", "Plan"}}) {
            if (std::string(key) != "m") {
                report("zkmanag", ("view switch: main menu -> " + std::string(view)).c_str(),
                       bytes_for(t, key, view));
            }
            report("zkmanag", ("view switch: " + std::string(view) + " -> main menu").c_str(),
                   bytes_for(t, kEscape, "VEvivozad", 800));
        }
        report("zkmanag", "dialog: open (choose a day)", bytes_for(t, "n", "VEvivozad"));
        report("zkmanag", "dialog: close", bytes_for(t, kEscape, "VEvivozad", 800));
    }
    {
        const std::string home = temp_home();
        TermSession t = start_address(home);
        t.wait_until([&] { return t.screen_contains("DA:"); });
        t.settle();
        report("zkmadd", "start: the card screen, whole", t.bytes_received());
        report("zkmadd", "card: idle, per second", idle_bytes_per_second(t, 3));
        report("zkmadd", "view switch: card -> list", bytes_for(t, "l", "Address"));
        report("zkmadd", "view switch: list -> card", bytes_for(t, kEscape, "Address", 800));
    }
    return 0;
}
