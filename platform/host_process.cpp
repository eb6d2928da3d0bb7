// Child programs run through the command interpreter, as the DOS programs ran them through
// COMMAND.COM and waited.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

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
    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        sigaction(SIGINT, &breaks.old_int, nullptr);
        sigaction(SIGQUIT, &breaks.old_quit, nullptr);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        execl("/bin/sh", "sh", "-c", command, static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace host
