// The front end the program runs with: headless until one is started or installed.
#pragma once

#include <memory>

#include "frontend.h"
#include "headless.h"

namespace pc98 {

FrontEnd& frontend();

// Install a front end directly (frontend_start, tests).
void frontend_install(std::unique_ptr<FrontEnd> fe);

// Restores the display; safe to call more than once and from exit paths.
void frontend_stop();

// The installed front end when it is the headless one, else nullptr.
HeadlessFrontEnd* headless();

}  // namespace pc98
