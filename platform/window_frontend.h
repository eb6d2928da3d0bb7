// The window front end: the PC-98 screen pixel for pixel, with blink, the blinking text
// cursor, the real SHIFT state, the platform's input method for text fields and the buzzer.
// It draws on a WindowDisplay: the loader's window when the program was started from a loader
// that holds one, else a window of its own.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frontend.h"
#include "window_display.h"

namespace pc98 {

class WindowFrontEnd : public FrontEnd {
  public:
    WindowFrontEnd(std::unique_ptr<WindowDisplay> display, std::string title);
    ~WindowFrontEnd() override;

    void present(const Machine& m) override;
    // Nothing: a program clears the screen as it ends, and the window should keep the last
    // picture the user saw until the next program's first frame, or until it closes.
    void present_last(const Machine&) override {}
    std::vector<int> poll_fds() const override;
    void on_readable(Machine& m, int fd) override;
    std::optional<SteadyTime> next_deadline() const override;
    void on_deadline(Machine& m) override;
    void beep_long() override;
    void beep_short() override;
    void beep_tone_2k() override;
    void text_input(bool on) override;
    void suspend() override;
    void resume() override;
    void shutdown() override;

    // What the window shows now (see WindowDisplay::read_window).
    bool read_window(std::vector<uint8_t>& rgb, int& width, int& height);

    // When the blinking text, or the blinking cursor, changes phase next; none while nothing
    // visible blinks.
    std::optional<SteadyTime> blink_deadline() const;

  private:
    void compose_frame(const Machine& m, bool text_off, bool cursor_on);
    void overlay_cursor(CursorForm form, int first, int count);
    void place_input_method(const Machine& m);
    void take(Machine& m, WindowInput& in);

    std::unique_ptr<WindowDisplay> display_;
    std::string title_;
    SteadyTime started_;
    std::unique_ptr<Machine> scratch_;
    std::vector<uint8_t> frame_;
    std::vector<uint8_t> cursor_frame_;
    std::vector<uint8_t> shown_;
    std::optional<SteadyTime> wake_due_;
    std::optional<SteadyTime> blink_due_;
    std::optional<SteadyTime> cursor_due_;
    SteadyTime cursor_since_{};
    int cursor_at_ = -1;
    int input_method_at_ = -1;
    bool text_input_ = false;
    bool suspended_ = false;
};

// The front end on the loader's window when the environment names one, else on a window of
// its own; null, with a message on stderr, when neither can be had.
std::unique_ptr<WindowFrontEnd> make_window_frontend(const std::string& title);

// The rectangle in which two composed screens differ; the whole screen when before is empty.
PixelRect changed_rect(const std::vector<uint8_t>& before, const std::vector<uint8_t>& after);

}  // namespace pc98
