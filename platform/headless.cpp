#include "headless.h"

#include <cstdio>
#include <cstdlib>

namespace pc98 {
namespace {

std::function<void(Machine&)> g_idle_hook;
constexpr int kIdleLimit = 100000;

}  // namespace

void HeadlessFrontEnd::on_idle(Machine& m) {
    if (g_idle_hook) {
        g_idle_hook(m);
        return;
    }
    if (++idle_waits_ > kIdleLimit) {
        std::fputs("headless: the program keeps waiting for keys that never come\n", stderr);
        std::_Exit(3);
    }
}

void headless_set_idle(std::function<void(Machine&)> hook) {
    g_idle_hook = std::move(hook);
}

}  // namespace pc98
