// The window front end: the PC-98 screen pixel for pixel, 640 x 400 times an integer scale
// (ZK_SCALE, default 2), with blink, the text cursor, the real SHIFT state, the platform's
// input method for text fields and the buzzer.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "frontend.h"

namespace pc98 {

class SdlFrontEnd : public FrontEnd {
  public:
    // What the window shows now, read back from the renderer: width x height pixels of
    // 3 bytes (red, green, blue) each, row after row. False when it cannot be read.
    virtual bool read_window(std::vector<uint8_t>& rgb, int& width, int& height) = 0;

    // When the blinking text changes phase next; none while no visible cell blinks.
    virtual std::optional<SteadyTime> blink_deadline() const = 0;
};

// Opens the window module (SDL and the libraries under it are mapped only then) and the
// window in it. Null, with a message on stderr, when no window can be opened (no display, no
// module, or a build without SDL2).
std::unique_ptr<SdlFrontEnd> make_sdl_frontend();

// The window itself, inside the module (zk_window_open is its entry by name).
std::unique_ptr<SdlFrontEnd> open_sdl_window();

}  // namespace pc98
