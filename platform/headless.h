// The front end without a user: nothing is shown, keys come from the tests.
#pragma once

#include <functional>

#include "frontend.h"

namespace pc98 {

class HeadlessFrontEnd : public FrontEnd {
  public:
    void present(const Machine&) override { ++presents_; }
    bool interactive() const override { return false; }
    void on_idle(Machine& m) override;
    void beep_long() override { ++long_beeps_; }
    void beep_short() override { ++short_beeps_; }

    int presents() const { return presents_; }
    int long_beeps() const { return long_beeps_; }
    int short_beeps() const { return short_beeps_; }

  private:
    int presents_ = 0;
    int long_beeps_ = 0;
    int short_beeps_ = 0;
    int idle_waits_ = 0;
};

// Called whenever a program waits on the headless machine with no key queued; a test feeds
// the next keys from here. Without a hook, a program that keeps waiting for keys that never
// come ends with status 3 and a message, so a test cannot hang.
void headless_set_idle(std::function<void(Machine&)> hook);

}  // namespace pc98
