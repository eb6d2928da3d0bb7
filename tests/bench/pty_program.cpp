/*
 * Runs a program on a pseudo-terminal and times how long its output takes to settle. The
 * constructor forks it and waits for the first screen; after that keys go in through the master
 * side, and their times count from just before the write. drain is the shared read loop: it
 * returns when the output has been quiet, with the time of the last real drawing. Once
 * keys_to_exit has reaped the child it sets ended_, which keeps the destructor from killing a pid
 * no longer its own.
 */
#include "pty_program.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

// A clock's tick (a few bytes, more than a few milliseconds after the last of the drawing) is
// no part of the drawing; a drawing comes in writes that follow each other within milliseconds.
constexpr ssize_t kTickBytes = 48;
constexpr auto kTickGap = std::chrono::milliseconds(20);
// How long a screen that is to show a mark may take.
constexpr double kLongestWaitMs = 120000;

}  // namespace

double ms_since(BenchClock::time_point t0, BenchClock::time_point t1) {
    return std::chrono::duration<double, std::milli>(t1 - t0).count();
}

PtyProgram::PtyProgram(const BenchProgram& program, int columns, int lines) {
    // winsize takes rows before columns, the other way round from the parameters.
    winsize size{static_cast<unsigned short>(lines), static_cast<unsigned short>(columns), 0, 0};
    const BenchClock::time_point started = BenchClock::now();
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ == 0) {
        // putenv keeps the pointer and copies nothing; the strings last until execvp. This is the
        // child, so the bench's environment is untouched.
        for (const std::string& e : program.env) putenv(const_cast<char*>(e.c_str()));
        std::vector<char*> argv;
        for (const std::string& a : program.argv) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        // _exit leaves out the exit handlers and the unflushed stdio buffers that fork copied from
        // the bench.
        _exit(127);
    }
    std::string shown;
    BenchClock::time_point last = drain(kQuietMs, started, &shown);
    while (shown.find(program.first_mark) == std::string::npos &&
           ms_since(started, BenchClock::now()) < kLongestWaitMs)
        last = drain(kQuietMs, last, &shown);
    first_screen_ms_ = ms_since(started, last);
}

PtyProgram::~PtyProgram() {
    if (pid_ > 0 && !ended_) {
        kill(-pid_, SIGKILL);
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
}

BenchClock::time_point PtyProgram::drain(int quiet_ms, BenchClock::time_point last,
                                         std::string* shown) {
    char buf[65536];
    for (;;) {
        pollfd p{master_, POLLIN, 0};
        if (poll(&p, 1, quiet_ms) <= 0) return last;
        const ssize_t n = read(master_, buf, sizeof buf);
        if (n <= 0) return last;
        const BenchClock::time_point now = BenchClock::now();
        // Ten bytes 200 ms after the last drawing leave last as it was, 60 bytes move it. Either
        // way the wait for quiet starts afresh.
        if (n > kTickBytes || now - last < kTickGap) last = now;
        if (shown) shown->append(buf, static_cast<std::size_t>(n));
    }
}

double PtyProgram::keys_to_screen(const std::string& keys, const std::string& mark) {
    const BenchClock::time_point sent = BenchClock::now();
    if (write(master_, keys.data(), keys.size()) < 0) return -1;
    std::string shown;
    // An empty mark is found at position 0, so one quiet spell is then enough.
    BenchClock::time_point last = drain(kQuietMs, sent, &shown);
    // A program that draws only when done with a long task is quiet until then.
    while (shown.find(mark) == std::string::npos &&
           ms_since(sent, BenchClock::now()) < kLongestWaitMs)
        last = drain(kQuietMs, last, &shown);
    if (shown.find(mark) == std::string::npos) return -1;
    return ms_since(sent, last);
}

double PtyProgram::keys_to_exit(const std::string& keys, int timeout_ms) {
    const BenchClock::time_point sent = BenchClock::now();
    if (write(master_, keys.data(), keys.size()) < 0) return -1;
    char buf[65536];
    for (;;) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            ended_ = true;
            return ms_since(sent, BenchClock::now());
        }
        if (ms_since(sent, BenchClock::now()) > timeout_ms) return -1;
        pollfd p{master_, POLLIN, 0};
        // Output is taken away meanwhile, or a full terminal buffer could block the program before
        // it ends. Once its side is closed read fails at once, and the sleep keeps the loop from
        // spinning.
        if (poll(&p, 1, 5) > 0 && read(master_, buf, sizeof buf) < 0) usleep(1000);
    }
}

void PtyProgram::read_for(int ms) {
    char buf[65536];
    const BenchClock::time_point end = BenchClock::now() + std::chrono::milliseconds(ms);
    for (BenchClock::time_point now = BenchClock::now(); now < end; now = BenchClock::now()) {
        pollfd p{master_, POLLIN, 0};
        // The cast cuts 0.4 ms to 0, with which poll would not wait; hence the 1 added.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - now);
        if (poll(&p, 1, static_cast<int>(left.count()) + 1) > 0 &&
            read(master_, buf, sizeof buf) <= 0)
            return;
    }
}

double time_command(const std::string& command) {
    const BenchClock::time_point started = BenchClock::now();
    // The parentheses put the redirections on the whole line, not just its last command.
    const int status = std::system(("(" + command + ") </dev/null >/dev/null 2>&1").c_str());
    const double ms = ms_since(started, BenchClock::now());
    if (status == 0) return ms;
    std::fprintf(stderr, "failed: %s\n", command.c_str());
    return -1;
}

bool installed(const std::string& name) {
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}
