// Waiting is the one place where the program gives up the processor: machine_wait presents
// the models through the front end and sleeps in a single poll() until a key, a watched
// descriptor, a resize or a front-end timer; only while the screen shows the time of day does
// it also wake at the next whole second, so that an idle screen without a clock costs nothing.
#pragma once

#include <functional>
#include <optional>

namespace pc98 {

// Present the models, then sleep until something happens: a key, a watched descriptor, a
// resize, a front-end timer, the next whole second while a clock is shown, or timeout_ms
// when that is not negative and comes first. Returns at once when keys are already queued.
void machine_wait(int timeout_ms = -1);

// The poll() timeout of one wait in milliseconds, -1 for "until input": the caller's
// timeout_ms (none when negative), the next whole second when clock_shown (ms_into_second
// past the last one), and a front-end deadline deadline_left_ms away (due when not positive),
// whichever comes first.
int wait_timeout_ms(int timeout_ms, bool clock_shown, int ms_into_second,
                    std::optional<long long> deadline_left_ms);

// Sleep for ms milliseconds, serving keys (queued, not taken) and watched descriptors.
void machine_sleep(int ms);

// Present the models and take in the input that has arrived, without sleeping and without
// the idle turn of a front end without a user: for work that runs long and looks for a key
// between its rounds.
void machine_take_input();

// Present the models now without waiting (before running a child program, at exit).
void machine_present();

// A descriptor served by machine_wait (the serial port): on_ready runs when it can be read.
// Returns an id for machine_unwatch.
int machine_watch(int fd, std::function<void()> on_ready);
void machine_unwatch(int id);

}  // namespace pc98
