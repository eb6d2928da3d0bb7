#include "current_frontend.h"

#include "machine.h"

namespace pc98 {
namespace {

std::unique_ptr<FrontEnd> g_frontend;
bool g_stopped = false;

}  // namespace

FrontEnd& frontend() {
    if (!g_frontend) g_frontend = std::make_unique<HeadlessFrontEnd>();
    return *g_frontend;
}

void frontend_install(std::unique_ptr<FrontEnd> fe) {
    g_frontend = std::move(fe);
    g_stopped = false;
}

void frontend_stop() {
    if (g_stopped || !g_frontend) return;
    g_stopped = true;
    g_frontend->present_last(machine());
    g_frontend->shutdown();
}

HeadlessFrontEnd* headless() {
    return dynamic_cast<HeadlessFrontEnd*>(&frontend());
}

}  // namespace pc98
