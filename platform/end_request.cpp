#include "end_request.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "current_frontend.h"

namespace pc98 {
namespace {

constexpr int kTakenSignals[] = {SIGHUP, SIGTERM, SIGINT};

volatile sig_atomic_t g_signal = 0;
int g_pipe[2] = {-1, -1};
void (*g_rescue)() = nullptr;

void on_signal(int sig) {
    const int saved_errno = errno;
    if (g_signal == 0) g_signal = sig;
    const char byte = 'e';
    const ssize_t ignored = write(g_pipe[1], &byte, 1);
    (void)ignored;
    errno = saved_errno;
}

}  // namespace

void end_requests_start() {
    if (g_pipe[0] >= 0) return;
    if (pipe2(g_pipe, O_NONBLOCK | O_CLOEXEC) != 0) return;
    struct sigaction take {};
    take.sa_handler = on_signal;
    take.sa_flags = SA_RESTART;
    sigemptyset(&take.sa_mask);
    for (int sig : kTakenSignals) {
        struct sigaction old {};
        sigaction(sig, nullptr, &old);
        if (old.sa_handler != SIG_IGN) sigaction(sig, &take, nullptr);
    }
}

void request_end(int sig) {
    on_signal(sig);
}

void set_end_rescue(void (*rescue)()) {
    g_rescue = rescue;
}

int end_request_fd() {
    return g_pipe[0];
}

void end_if_requested() {
    const int sig = g_signal;
    if (sig == 0) return;
    // Whatever comes now (a second hang-up from the loader's forwarding) must not cut the
    // rescue short.
    sigset_t all;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, nullptr);
    if (g_rescue) g_rescue();
    frontend_stop();
    signal(sig, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    raise(sig);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    _exit(128 + sig);
}

}  // namespace pc98
