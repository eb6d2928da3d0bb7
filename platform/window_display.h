// What the window front end draws on and hears from: the SDL window of the window module, or
// the window of the loader, reached through its channel (window_channel.h). Frames are the
// composed 640 x 400 screen of raster.h, and only the rectangle that changed is passed on,
// so that a clock's tick costs a few hundred pixels, not the window.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frontend.h"
#include "machine.h"

namespace pc98 {

// Screen pixels, 0-639 and 0-399.
struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool empty() const { return width <= 0 || height <= 0; }
    bool operator==(const PixelRect&) const = default;
};

constexpr PixelRect kWholeScreen{0, 0, kWidth, kHeight};
constexpr std::size_t kFrameBytes = static_cast<std::size_t>(kWidth) * kHeight * 3;

// The buzzer's pitch at power-on, and after the timer is set to 2 kHz.
constexpr int kBuzzerPitchDefault = 2400;
constexpr int kBuzzerPitch2k = 2000;

// What the window delivered since it was last asked.
struct WindowInput {
    std::vector<KeyEvent> keys;
    std::optional<uint8_t> shift;  // the shift state byte, when a key changed it
    bool copy = false;             // the COPY key
    bool shift_released = false;   // the window lost the focus: SHIFT and CTRL count as up
};

class WindowDisplay {
  public:
    virtual ~WindowDisplay() = default;

    // Shows the rectangle of frame (the whole screen, 3 bytes a pixel) that changed.
    virtual void show(const uint8_t* frame, const PixelRect& changed) = 0;

    // The window's title, naming the program that draws in it.
    virtual void set_title(const std::string& title) = 0;

    // Readable when input comes; -1 when there is none to poll (next_deadline then pumps).
    virtual int input_fd() const = 0;

    // Takes in what has arrived, without waiting.
    virtual void take_input(WindowInput& in) = 0;

    // A deadline of the display's own (pumping, the input method's answer, the buzzer).
    virtual std::optional<SteadyTime> next_deadline() const = 0;
    virtual void on_deadline(SteadyTime now, WindowInput& in) = 0;

    // The input method for a text field, and where its conversion text goes (screen pixels).
    virtual void text_input(bool on) = 0;
    virtual void input_method_at(const PixelRect& cells) = 0;

    // The buzzer: a tone of ms milliseconds at the pitch set last.
    virtual void ring(int ms) = 0;
    virtual void set_pitch(int hz) = 0;

    // What the window shows now: width x height pixels of 3 bytes, row after row (tests).
    virtual bool read_window(std::vector<uint8_t>& rgb, int& width, int& height) = 0;
};

// Opens the window module (SDL and the libraries under it are mapped only then) and a window
// in it. Null, with a message on stderr, when no window can be opened (no display, no module,
// or a build without SDL2).
std::unique_ptr<WindowDisplay> open_window_display(const std::string& title);

}  // namespace pc98
