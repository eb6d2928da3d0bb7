// The front end the user asks for: the one place that knows every front end by name.
#pragma once

#include <string>

namespace pc98 {

// Starts the front end named by ZK_DISPLAY (term, sdl, headless; default term); a window
// takes the title. Returns false with a message on stderr when it cannot start (no terminal,
// say).
bool frontend_start(const std::string& window_title = "ZK");

}  // namespace pc98
