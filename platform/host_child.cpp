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
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <limits>

#include "host.h"

namespace host {
namespace {

using Clock = std::chrono::steady_clock;

// A fed child is looked after this often: the stop question is asked between rounds.
constexpr auto kRound = std::chrono::milliseconds(100);
// What a group told to end gets before it is killed.
constexpr auto kGrace = std::chrono::milliseconds(500);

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

// Whether the child has ended, leaving it unreaped: while it is a zombie its number cannot
// go to another process, so its group can still be signalled safely. A child that is not
// ours to wait for (SIGCHLD ignored reaps it at once) counts as ended.
bool has_ended(int pid) {
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0)
        return errno != EINTR;
    return info.si_pid == pid;
}

// Sleeps until the child ends (ended is its pidfd, or -1 where the kernel has none: the
// whole time then), fd can be written when it is not -1, or ms pass.
void sleep_round(int ended, int fd, Clock::duration left) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(left).count();
    pollfd fds[2] = {{fd, POLLOUT, 0}, {ended, POLLIN, 0}};
    poll(fds, 2, static_cast<int>(std::clamp<long long>(ms, 0, kRound.count())));
}

// Asks the child's whole group to end, as a shell does (SIGCONT, so that a stopped member
// sees the SIGTERM), kills what is left after the grace and reaps the child. The child
// itself is signalled too, in case it leads no group.
void end_group(int pid, int ended) {
    for (int sig : {SIGTERM, SIGCONT}) {
        kill(-pid, sig);
        kill(pid, sig);
    }
    const Clock::time_point give_up = Clock::now() + kGrace;
    while (!has_ended(pid) && Clock::now() < give_up)
        sleep_round(ended, -1, give_up - Clock::now());
    kill(-pid, SIGKILL);
    kill(pid, SIGKILL);
    child_wait(pid);
}

// A command that ends before it has read everything gives EPIPE on the write instead of
// ending the program with SIGPIPE.
class SigpipeIgnored {
  public:
    SigpipeIgnored() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGPIPE, &ignore, &saved_);
    }
    ~SigpipeIgnored() { sigaction(SIGPIPE, &saved_, nullptr); }
    SigpipeIgnored(const SigpipeIgnored&) = delete;
    SigpipeIgnored& operator=(const SigpipeIgnored&) = delete;

  private:
    struct sigaction saved_ {};
};

// Writes what the pipe takes now; false when the reader has gone or the write failed.
bool write_some(int fd, const char*& data, std::size_t& left) {
    while (left > 0) {
        const ssize_t n = write(fd, data, left);
        if (n > 0) {
            data += n;
            left -= static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
        }
    }
    return true;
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

bool child_feed(int pid, int input, const void* data, std::size_t len, int timeout_ms,
                const std::function<bool()>& stop) {
    SigpipeIgnored guard;
    const int ended = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    const int flags = fcntl(input, F_GETFL);
    bool fed = flags >= 0 && fcntl(input, F_SETFL, flags | O_NONBLOCK) == 0;
    const char* next = static_cast<const char*>(data);
    std::size_t left = len;
    int writing = input;
    int status = -1;
    for (;;) {
        if (writing >= 0) {
            fed = fed && write_some(writing, next, left);
            // The end of the input is what lets the command finish.
            if (!fed || left == 0) {
                close(writing);
                writing = -1;
            }
        }
        if (has_ended(pid)) {
            status = child_wait(pid);
            break;
        }
        if ((stop && stop()) || Clock::now() >= deadline) {
            end_group(pid, ended);
            break;
        }
        sleep_round(ended, writing, deadline - Clock::now());
    }
    if (writing >= 0) close(writing);
    if (ended >= 0) close(ended);
    return fed && left == 0 && status == 0;
}

}  // namespace host
