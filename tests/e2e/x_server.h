// A virtual X server (Xvfb) of the test's own, and what the tests ask it: the top-level
// windows mapped, where they are, what they show, and keys sent to them.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

struct _XDisplay;

struct XWindowSeen {
    unsigned long id = 0;
    std::string title;
    int x = 0, y = 0, width = 0, height = 0;
};

class XServer {
  public:
    // Starts Xvfb with one screen of width x height; running() says whether it came up.
    XServer(int width, int height);
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    bool running() const { return connection_ != nullptr; }
    // ":N", for DISPLAY.
    const std::string& name() const { return name_; }

    // The top-level windows that are mapped and viewable, with their titles.
    std::vector<XWindowSeen> mapped_windows();
    // True when some pixel of the window is not black.
    bool shows_something(unsigned long window);
    // The pixels that are not black in rows top to bottom (exclusive) of the window.
    int lit_pixels(unsigned long window, int top, int bottom);
    // Presses and releases the key of the X key symbol (XK_a ...) in the window.
    void press(unsigned long window, unsigned long keysym);

  private:
    pid_t pid_ = -1;
    std::string name_;
    _XDisplay* connection_ = nullptr;
};

// True when an Xvfb program is there to run.
bool xvfb_installed();
