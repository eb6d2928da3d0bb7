#include "x_server.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace {

constexpr const char* kXvfb = "/usr/bin/Xvfb";
constexpr int kStartTimeoutMs = 5000;

// The display number Xvfb writes to its -displayfd when it is ready for clients.
std::string read_display_number(int fd) {
    std::string number;
    pollfd p{fd, POLLIN, 0};
    char c = 0;
    while (poll(&p, 1, kStartTimeoutMs) == 1 && read(fd, &c, 1) == 1 && c != '\n') number += c;
    return number;
}

// A window that goes away or lies partly off the screen between two requests makes Xlib's
// default handler end the whole test program; the request's result says enough.
int ignore_error(Display*, XErrorEvent*) {
    return 0;
}

}  // namespace

bool xvfb_installed() {
    return access(kXvfb, X_OK) == 0;
}

XServer::XServer(int width, int height) {
    int ready[2];
    if (!xvfb_installed() || pipe(ready) != 0) return;
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    const std::string fd = std::to_string(ready[1]);
    pid_ = fork();
    if (pid_ == 0) {
        close(ready[0]);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        execl(kXvfb, kXvfb, "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten",
              "tcp", "-nolisten", "unix", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(ready[1]);
    const std::string number = pid_ > 0 ? read_display_number(ready[0]) : "";
    close(ready[0]);
    if (number.empty()) return;
    name_ = ":" + number;
    XSetErrorHandler(ignore_error);
    connection_ = XOpenDisplay(name_.c_str());
}

XServer::~XServer() {
    if (connection_) XCloseDisplay(connection_);
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}

std::vector<XWindowSeen> XServer::mapped_windows() {
    std::vector<XWindowSeen> seen;
    if (!connection_) return seen;
    Window root = DefaultRootWindow(connection_), parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(connection_, root, &root, &parent, &children, &count)) return seen;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes a{};
        if (!XGetWindowAttributes(connection_, children[i], &a) || a.map_state != IsViewable ||
            a.c_class != InputOutput)
            continue;
        XWindowSeen w{children[i], "", a.x, a.y, a.width, a.height};
        char* title = nullptr;
        if (XFetchName(connection_, children[i], &title) && title) {
            w.title = title;
            XFree(title);
        }
        seen.push_back(w);
    }
    if (children) XFree(children);
    return seen;
}

bool XServer::shows_something(unsigned long window) {
    return lit_pixels(window, 0, 1 << 16) > 0;
}

int XServer::lit_pixels(unsigned long window, int top, int bottom) {
    XWindowAttributes a{};
    if (!connection_ || !XGetWindowAttributes(connection_, window, &a)) return 0;
    bottom = std::min(bottom, a.height);
    if (top >= bottom) return 0;
    XImage* image = XGetImage(connection_, window, 0, top, static_cast<unsigned>(a.width),
                              static_cast<unsigned>(bottom - top), AllPlanes, ZPixmap);
    if (!image) return 0;
    int lit = 0;
    for (int y = 0; y < bottom - top; ++y)
        for (int x = 0; x < a.width; ++x) lit += XGetPixel(image, x, y) != 0;
    XDestroyImage(image);
    return lit;
}

void XServer::press(unsigned long window, unsigned long keysym) {
    if (!connection_) return;
    XKeyEvent e{};
    e.display = connection_;
    e.window = window;
    e.root = DefaultRootWindow(connection_);
    e.same_screen = True;
    e.keycode = XKeysymToKeycode(connection_, keysym);
    for (int type : {KeyPress, KeyRelease}) {
        e.type = type;
        XSendEvent(connection_, window, True, type == KeyPress ? KeyPressMask : KeyReleaseMask,
                   reinterpret_cast<XEvent*>(&e));
    }
    XFlush(connection_);
}
