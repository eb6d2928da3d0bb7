// Every child program starts the same way, whoever starts it: each signal disposition back
// to default, an empty signal mask, and no descriptors but 0-2 and those the caller names.
// What a parent ignores or blocks is its own business: the terminal front end ignores
// SIGPIPE, the loader SIGINT and SIGQUIT, and a child that inherited that would loop on
// EPIPE, or not stop on CTRL+C; a descriptor left open would keep a pipe or a file alive in
// a program that knows nothing of it.
//
// Between fork and exec only async-signal-safe calls are made, since a front end may run
// threads; every signal is blocked across the fork, so that no handler of the parent's runs
// in the child before the dispositions are back to default.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include "host.h"

namespace host {
namespace {

// For the child's last word when exec fails: no stdio between fork and exec.
void write_text(const char* text) {
    const ssize_t ignored = write(STDERR_FILENO, text, std::strlen(text));
    (void)ignored;
}

// Closes the descriptors first to last.
void close_from(int first, int last) {
    if (first > last) return;
    if (close_range(static_cast<unsigned>(first), static_cast<unsigned>(last), 0) == 0) return;
    // Kernels before 5.9 lack close_range: every possible number then.
    rlimit limit{};
    const int top = getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
                        ? static_cast<int>(std::min<rlim_t>(limit.rlim_cur, 1 << 20)) - 1
                        : 65535;
    for (int fd = first; fd <= std::min(last, top); ++fd) close(fd);
}

// Closes every descriptor above stderr but the kept ones, which are sorted.
void close_all_but(const std::vector<int>& keep) {
    int from = STDERR_FILENO + 1;
    for (int fd : keep) {
        if (fd < from) continue;
        close_from(from, fd - 1);
        from = fd + 1;
    }
    close_from(from, std::numeric_limits<int>::max());
}

// The child's side of child_start: the setup, then the program.
[[noreturn]] void become_child(char* const* argv, const ChildSetup& setup,
                               const std::vector<int>& keep) {
    if (setup.own_group) setpgid(0, 0);
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    // SIGKILL, SIGSTOP and the C library's own signals refuse; nothing to do about them.
    for (int sig = 1; sig < NSIG; ++sig) sigaction(sig, &standard, nullptr);
    if (setup.input >= 0) dup2(setup.input, STDIN_FILENO);
    if (setup.quiet) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
    }
    for (int fd : keep) fcntl(fd, F_SETFD, 0);
    close_all_but(keep);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execv(argv[0], argv);
    const int error = errno;
    write_text(program_invocation_short_name);
    write_text(": cannot start ");
    write_text(argv[0]);
    write_text(": ");
    const char* reason = strerrordesc_np(error);
    write_text(reason ? reason : "unknown error");
    write_text("\n");
    _exit(127);
}

}  // namespace

int child_start(const std::vector<std::string>& argv, const ChildSetup& setup) {
    if (argv.empty()) return -1;
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<int> keep = setup.keep;
    std::sort(keep.begin(), keep.end());

    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &old);
    const pid_t pid = fork();
    if (pid == 0) become_child(args.data(), setup, keep);
    // Both sides make the group, so that it exists whichever runs first.
    if (pid > 0 && setup.own_group) setpgid(pid, pid);
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    return pid < 0 ? -1 : pid;
}

int child_wait(int pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

}  // namespace host
