// The few calls every front end implements: show the machine, deliver input, ring the
// buzzer, and get out of the way while a child program owns the terminal. The running one is
// in current_frontend.h; frontend_start.h makes the one the user asked for.
#pragma once

#include <chrono>
#include <optional>
#include <vector>

#include "machine.h"

namespace pc98 {

using SteadyTime = std::chrono::steady_clock::time_point;

class FrontEnd {
  public:
    virtual ~FrontEnd() = default;

    // Draw what changed in the machine since the last call.
    virtual void present(const Machine& m) = 0;

    // The program is ending: what it leaves on the screen.
    virtual void present_last(const Machine& m) { present(m); }

    // False for a front end without a user (headless): waiting then never sleeps unless a
    // descriptor is watched, and on_idle runs instead.
    virtual bool interactive() const { return true; }

    // Descriptors to poll for input (terminal input, the resize pipe).
    virtual std::vector<int> poll_fds() const { return {}; }

    // One of poll_fds is readable: decode what arrived into the key queue.
    virtual void on_readable(Machine&, int /*fd*/) {}

    // The program waits and no key is queued (non-interactive front ends).
    virtual void on_idle(Machine&) {}

    // A pending deadline of the front end's own (escape timeout, shift release), if any.
    virtual std::optional<SteadyTime> next_deadline() const { return std::nullopt; }

    // The deadline has passed.
    virtual void on_deadline(Machine&) {}

    // Sounds: long is the attention beep, short the key click.
    virtual void beep_long() {}
    virtual void beep_short() {}
    virtual void beep_tone_2k() {}

    // The input method is switched on or off for a text field.
    virtual void text_input(bool /*on*/) {}

    // Hand the terminal to a child program and take it back afterwards.
    virtual void suspend() {}
    virtual void resume() {}

    // Give the display back as it was before start (also called on fatal ends).
    virtual void shutdown() {}
};

}  // namespace pc98
