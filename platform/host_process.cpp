// Child programs run through the command interpreter, as the DOS programs ran them through
// COMMAND.COM and waited.
#include <signal.h>

#include "host.h"

namespace host {

namespace {

// CTRL+C and CTRL+\ typed while the child owns the terminal are for the child: the parent
// ignores them until the child has ended (POSIX system()).
struct IgnoredBreaks {
    struct sigaction old_int {};
    struct sigaction old_quit {};

    IgnoredBreaks() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGINT, &ignore, &old_int);
        sigaction(SIGQUIT, &ignore, &old_quit);
    }
    ~IgnoredBreaks() {
        sigaction(SIGINT, &old_int, nullptr);
        sigaction(SIGQUIT, &old_quit, nullptr);
    }
    IgnoredBreaks(const IgnoredBreaks&) = delete;
    IgnoredBreaks& operator=(const IgnoredBreaks&) = delete;
};

}  // namespace

int run_shell_command(const char* command) {
    if (command == nullptr) return -1;
    IgnoredBreaks breaks;
    const int pid = child_start({"/bin/sh", "-c", command});
    return pid < 0 ? -1 : child_wait(pid);
}

}  // namespace host
