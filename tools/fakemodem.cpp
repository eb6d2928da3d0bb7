// zkfakemodem: a Hayes modem on a pseudo-terminal, for tests and demonstrations of the dialer.
//
//   zkfakemodem [--busy N] [--connect | --silent] [--calls N] [--log FILE]
//
// Prints the device to open (one line), then answers command lines ended by CR: "OK" to any
// AT command that does not dial, and to a dial that stays in command mode (ending in ";");
// "BUSY" to the first N dials, then "CONNECT" (or nothing with --silent). Every line received
// goes to the log file, one line each, as received less the CR. Ends when the other side has
// closed the device (the modem sees DTR drop) N times (--calls, default 1), or on SIGTERM.
// Like a real modem it keeps the bytes of a command without its CR across a close.
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

struct Options {
    int busy = 0;
    bool connect = true;
    int calls = 1;
    const char* log = nullptr;
};

struct Modem {
    int master = -1;
    int own_slave = -1;  // keeps the line up until the other side has spoken
    FILE* log = nullptr;
    int dials = 0;
    std::string line;
};

// Longer lines are cut here; no dialer command comes near it.
constexpr std::size_t kLineMax = 255;

volatile sig_atomic_t g_stop = 0;

void on_term(int) {
    g_stop = 1;
}

bool parse_options(int argc, char** argv, Options& opt) {
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "--busy" && i + 1 < argc) {
            char* end = nullptr;
            long n = std::strtol(argv[++i], &end, 10);
            if (end == argv[i] || *end || n < 0 || n > 1000000) return false;
            opt.busy = static_cast<int>(n);
        } else if (arg == "--calls" && i + 1 < argc) {
            char* end = nullptr;
            long n = std::strtol(argv[++i], &end, 10);
            if (end == argv[i] || *end || n < 1 || n > 1000) return false;
            opt.calls = static_cast<int>(n);
        } else if (arg == "--log" && i + 1 < argc) {
            opt.log = argv[++i];
        } else if (arg == "--connect") {
            opt.connect = true;
        } else if (arg == "--silent") {
            opt.connect = false;
        } else {
            return false;
        }
    }
    return true;
}

bool starts_with_at(std::string_view s) {
    return s.size() >= 2 && (s[0] == 'A' || s[0] == 'a') && (s[1] == 'T' || s[1] == 't');
}

// The verbal answer to one command line, or "" for none.
const char* answer(Modem& m, const Options& opt, std::string_view cmd) {
    if (!starts_with_at(cmd)) return "";
    bool dial = cmd.size() >= 3 && (cmd[2] == 'D' || cmd[2] == 'd');
    if (!dial || cmd.back() == ';') return "OK";
    if (m.dials++ < opt.busy) return "BUSY";
    return opt.connect ? "CONNECT" : "";
}

void reply(Modem& m, const char* text) {
    if (!*text) return;
    std::string out = std::string("\r\n") + text + "\r\n";
    for (std::size_t done = 0; done < out.size();) {
        ssize_t n = write(m.master, out.data() + done, out.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

void take_byte(Modem& m, const Options& opt, char c) {
    if (c == '\n' && m.line.empty()) return;  // the LF of a CR LF pair
    if (c != '\r') {
        if (m.line.size() < kLineMax) m.line.push_back(c);
        return;
    }
    if (m.log) {
        std::fprintf(m.log, "%s\n", m.line.c_str());
        std::fflush(m.log);
    }
    reply(m, answer(m, opt, m.line));
    m.line.clear();
}

// Until someone opens the other side, reading the master fails with EIO as after a hang-up;
// holding the slave open ourselves tells the two apart.
bool hold_line(Modem& m) {
    const char* name = ptsname(m.master);
    if (!name) return false;
    m.own_slave = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m.own_slave < 0) return false;
    termios t;
    if (tcgetattr(m.own_slave, &t) == 0) {
        cfmakeraw(&t);
        tcsetattr(m.own_slave, TCSANOW, &t);
    }
    return true;
}

bool open_line(Modem& m) {
    m.master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m.master < 0 || grantpt(m.master) != 0 || unlockpt(m.master) != 0) return false;
    if (!hold_line(m)) return false;
    std::printf("%s\n", ptsname(m.master));
    std::fflush(stdout);
    return true;
}

// Serves the line until the other side has hung up for the last call or SIGTERM arrives.
void run(Modem& m, const Options& opt, const sigset_t& wait_mask) {
    char buf[256];
    int calls_left = opt.calls;
    while (!g_stop) {
        pollfd p{m.master, POLLIN, 0};
        int r = ppoll(&p, 1, nullptr, &wait_mask);
        if (r < 0) {
            if (errno == EINTR) continue;
            return;
        }
        ssize_t n = read(m.master, buf, sizeof buf);
        if (n <= 0) {
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
            if (--calls_left > 0 && hold_line(m)) continue;
            return;
        }
        if (m.own_slave >= 0) {
            close(m.own_slave);
            m.own_slave = -1;
        }
        for (ssize_t i = 0; i < n; ++i) take_byte(m, opt, buf[i]);
    }
}

}  // namespace

int main(int argc, char** argv) {
    Options opt;
    if (!parse_options(argc, argv, opt)) {
        std::fprintf(stderr,
                     "usage: %s [--busy N] [--connect | --silent] [--calls N] [--log FILE]\n",
                     argv[0]);
        return 2;
    }
    Modem m;
    if (opt.log && !(m.log = std::fopen(opt.log, "w"))) {
        std::fprintf(stderr, "zkfakemodem: %s: %s\n", opt.log, std::strerror(errno));
        return 1;
    }
    // SIGTERM is blocked except inside ppoll, so it cannot slip in between the check and the wait.
    sigset_t term, wait_mask;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    sigprocmask(SIG_BLOCK, &term, &wait_mask);
    sigdelset(&wait_mask, SIGTERM);
    struct sigaction sa {};
    sa.sa_handler = on_term;
    sigaction(SIGTERM, &sa, nullptr);

    if (!open_line(m)) {
        std::fprintf(stderr, "zkfakemodem: cannot make a pseudo-terminal: %s\n",
                     std::strerror(errno));
        return 1;
    }
    run(m, opt, wait_mask);
    if (m.log) std::fclose(m.log);
    return 0;
}
