#include "frontend_start.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "current_frontend.h"
#include "end_request.h"
#include "headless.h"
#include "terminal.h"
#include "window_frontend.h"

namespace pc98 {

bool frontend_start(const std::string& window_title) {
    const char* name = std::getenv("ZK_DISPLAY");
    if (!name || !*name) name = "term";
    std::unique_ptr<FrontEnd> fe;
    if (std::strcmp(name, "headless") == 0) {
        fe = std::make_unique<HeadlessFrontEnd>();
    } else if (std::strcmp(name, "term") == 0) {
        fe = make_terminal_frontend();
        if (!fe) return false;
    } else if (std::strcmp(name, "sdl") == 0) {
        fe = make_window_frontend(window_title);
        if (!fe) return false;
    } else {
        std::fprintf(stderr, "ZK_DISPLAY=%s: unknown display (use term, sdl or headless)\n", name);
        return false;
    }
    frontend_install(std::move(fe));
    std::atexit(frontend_stop);
    end_requests_start();
    return true;
}

}  // namespace pc98
