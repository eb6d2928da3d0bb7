// Built in place of the window module's loader when SDL2 was not found at build time.
#include <cstdio>

#include "window_display.h"

namespace pc98 {

std::unique_ptr<WindowDisplay> open_window_display(const std::string&) {
    std::fputs(
        "zk: ZK_DISPLAY=sdl: this build has no window, SDL2 was not found when it was built "
        "(install libsdl2-dev and build again; ZK_DISPLAY=term runs in the terminal)\n",
        stderr);
    return nullptr;
}

}  // namespace pc98
