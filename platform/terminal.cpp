// The terminal front end. The terminal goes back to how it was on every way out: shutdown,
// exit, and the signals that end a program, whose handler restores with async-signal-safe
// calls only (write, poll, tcsetattr, fcntl) and then dies of the signal as it would have.
#include "terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "copy_key.h"
#include "end_request.h"
#include "log.h"
#include "term_keys.h"
#include "term_probe.h"
#include "term_render.h"

namespace pc98 {
namespace {

// xterm control sequences: the alternate screen with the cursor saved (?1049h), the numeric
// keypad (DECKPNM, ESC >), the cursor hidden (?25l), bracketed paste (?2004h), so that a
// paste comes marked and never acts as keys; leaving turns bracketed paste off for the shell,
// puts back the terminal's own cursor shape (DECSCUSR 0), shows the cursor, resets the
// attributes and returns to the main screen with the cursor where it was.
constexpr std::string_view kEnter = "\x1b[?1049h\x1b>\x1b[?25l\x1b[?2004h";
constexpr std::string_view kLeave = "\x1b[?2004l\x1b[0 q\x1b[?25h\x1b[0m\x1b[?1049l";
// A terminal that was sent the line set gets ASCII back in G0 first, should a frame have been
// cut short in the middle of a line.
constexpr std::string_view kAsciiSet = "\x1b(B";
// Synchronized output (DEC mode 2026) around a frame.
constexpr std::string_view kBeginFrame = "\x1b[?2026h";
constexpr std::string_view kEndFrame = "\x1b[?2026l";

// The terminal reports no key releases: SHIFT counts as held this long after a shifted key.
constexpr auto kShiftRelease = std::chrono::milliseconds(400);

// A terminal that takes no output for this long is stopped; we do not wait for it.
constexpr int kWriteStallMs = 2000;

// Hang-up, termination and interrupt are taken over by end_requests_start in the programs,
// which first keep their unsaved work; the restore here serves everything else.
constexpr int kEndSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGABRT,
                               SIGSEGV, SIGBUS, SIGFPE, SIGILL};

// What the restore needs, in static storage so that the signal handlers reach it.
struct SavedTerminal {
    int in_fd = -1;
    int out_fd = -1;
    termios mode{};
    int in_flags = 0;
    int out_flags = 0;
    volatile sig_atomic_t raw = 0;
    volatile sig_atomic_t line_set = 0;
};

SavedTerminal g_saved;
int g_resize_pipe[2] = {-1, -1};

// Writes all of data, waiting while the terminal's buffer is full; false when the terminal
// fails or takes nothing for stall_ms (errno then tells which). Async-signal-safe.
bool write_all(int fd, const char* data, std::size_t len, int stall_ms) {
    while (len > 0) {
        ssize_t n = write(fd, data, len);
        if (n > 0) {
            data += n;
            len -= static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p{fd, POLLOUT, 0};
            int r = poll(&p, 1, stall_ms);
            if (r < 0 && errno == EINTR) continue;
            if (r > 0 && !(p.revents & (POLLERR | POLLNVAL))) continue;
            errno = EAGAIN;
        }
        return false;
    }
    return true;
}

// Back to the saved mode, the main screen and the shown cursor. Async-signal-safe.
void restore_terminal() {
    if (!g_saved.raw) return;
    g_saved.raw = 0;
    if (g_saved.line_set)
        write_all(g_saved.out_fd, kAsciiSet.data(), kAsciiSet.size(), kWriteStallMs);
    write_all(g_saved.out_fd, kLeave.data(), kLeave.size(), kWriteStallMs);
    tcsetattr(g_saved.in_fd, TCSANOW, &g_saved.mode);
    fcntl(g_saved.in_fd, F_SETFL, g_saved.in_flags);
    fcntl(g_saved.out_fd, F_SETFL, g_saved.out_flags);
}

void on_end_signal(int sig) {
    restore_terminal();
    // SA_RESETHAND has put the default action back and SA_NODEFER lets it act at once.
    raise(sig);
}

void on_resize_signal(int) {
    int saved_errno = errno;
    char byte = 'w';
    ssize_t ignored = write(g_resize_pipe[1], &byte, 1);
    (void)ignored;
    errno = saved_errno;
}

// Once per process: the resize pipe, the handlers, the restore at exit. A signal that was
// ignored when we started (nohup, a background job) stays ignored.
bool prepare_process() {
    static bool prepared = false;
    if (prepared) return true;
    if (pipe2(g_resize_pipe, O_NONBLOCK | O_CLOEXEC) != 0) return false;

    struct sigaction end {};
    end.sa_handler = on_end_signal;
    end.sa_flags = SA_RESETHAND | SA_NODEFER;
    sigemptyset(&end.sa_mask);
    for (int sig : kEndSignals) {
        struct sigaction old {};
        sigaction(sig, nullptr, &old);
        if (old.sa_handler != SIG_IGN) sigaction(sig, &end, nullptr);
    }
    struct sigaction resize {};
    resize.sa_handler = on_resize_signal;
    resize.sa_flags = SA_RESTART;
    sigemptyset(&resize.sa_mask);
    sigaction(SIGWINCH, &resize, nullptr);
    // A closed terminal answers EIO; it must not kill us on the way to a clean end.
    signal(SIGPIPE, SIG_IGN);
    std::atexit(restore_terminal);
    prepared = true;
    return true;
}

const char* ambiguous_width_name(AmbiguousWidth width) {
    switch (width) {
        case AmbiguousWidth::Narrow:
            return "narrow";
        case AmbiguousWidth::Wide:
            return "wide";
        case AmbiguousWidth::Unanswered:
            break;
    }
    return "unanswered";
}

void log_terminal(const TerminalAnswers& answers, ColourMode colours) {
    if (!host::log_enabled()) return;
    host::log_line("probe ambiguous=%s line-set=%s synchronized-output=%s",
                   ambiguous_width_name(answers.ambiguous),
                   answers.line_set_narrow ? "narrow" : "wide",
                   answers.synchronized_output ? "yes" : "no");
    host::log_line("colours %s", colour_mode_name(colours));
}

class TerminalFrontEnd : public FrontEnd {
  public:
    TerminalFrontEnd(int in_fd, int out_fd, bool own_fd, const termios& mode)
        : in_fd_(in_fd),
          out_fd_(out_fd),
          own_fd_(own_fd),
          colours_(colour_mode_from_environment()),
          renderer_(colours_) {
        g_saved.in_fd = in_fd;
        g_saved.out_fd = out_fd;
        g_saved.mode = mode;
        g_saved.in_flags = fcntl(in_fd, F_GETFL);
        g_saved.out_flags = fcntl(out_fd, F_GETFL);
        enter();
        std::string typed_ahead;
        const TerminalAnswers answers = ask_terminal(in_fd, out_fd, typed_ahead);
        log_terminal(answers, colours_);
        renderer_.set_ambiguous_width(answers.ambiguous, answers.line_set_narrow);
        g_saved.line_set = answers.ambiguous == AmbiguousWidth::Wide && answers.line_set_narrow;
        synchronized_ = answers.synchronized_output;
        std::vector<TermKey> keys;
        decoder_.feed(typed_ahead.data(), typed_ahead.size(), std::chrono::steady_clock::now(),
                      keys);
        take(machine(), keys, std::chrono::steady_clock::now());
        query_size();
    }

    ~TerminalFrontEnd() override {
        shutdown();
        if (own_fd_) close(in_fd_);
    }

    // A terminal with synchronized output shows each frame whole, never half drawn.
    void present(const Machine& m) override {
        if (suspended_ || stopped_ || dead_) return;
        frame_.clear();
        if (synchronized_) frame_ = kBeginFrame;
        renderer_.render(m, frame_);
        if (!synchronized_) {
            send(frame_);
        } else if (frame_.size() > kBeginFrame.size()) {
            frame_ += kEndFrame;
            send(frame_);
        }
    }

    std::vector<int> poll_fds() const override { return {in_fd_, g_resize_pipe[0]}; }

    void on_readable(Machine& m, int fd) override {
        if (fd == g_resize_pipe[0]) {
            char drain[64];
            while (read(fd, drain, sizeof drain) > 0) {
            }
            query_size();
        } else if (fd == in_fd_) {
            read_keys(m);
        }
    }

    std::optional<SteadyTime> next_deadline() const override {
        std::optional<SteadyTime> due = decoder_.deadline();
        if (shift_release_ && (!due || *shift_release_ < *due)) due = shift_release_;
        return due;
    }

    void on_deadline(Machine& m) override {
        SteadyTime now = std::chrono::steady_clock::now();
        if (auto due = decoder_.deadline(); due && *due <= now) {
            std::vector<TermKey> keys;
            decoder_.expire(now, keys);
            take(m, keys, now);
        }
        if (shift_release_ && *shift_release_ <= now) release_shift(m);
    }

    void beep_long() override {
        if (!suspended_ && !stopped_) send("\a");
    }

    void suspend() override {
        if (suspended_ || stopped_) return;
        restore_terminal();
        suspended_ = true;
    }

    void resume() override {
        if (!suspended_ || stopped_) return;
        suspended_ = false;
        enter();
        query_size();
    }

    void shutdown() override {
        if (stopped_) return;
        stopped_ = true;
        restore_terminal();
    }

  private:
    // Raw mode as cfmakeraw sets it: no ISIG, so CTRL+C, CTRL+Z and CTRL+\ are keys; no
    // IXON, so CTRL+S and CTRL+Q reach the program. Non-blocking, so no read or write waits
    // where poll() should.
    void enter() {
        termios raw = g_saved.mode;
        cfmakeraw(&raw);
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        g_saved.raw = 1;
        tcsetattr(in_fd_, TCSANOW, &raw);
        fcntl(in_fd_, F_SETFL, g_saved.in_flags | O_NONBLOCK);
        fcntl(out_fd_, F_SETFL, g_saved.out_flags | O_NONBLOCK);
        send(kEnter);
        renderer_.invalidate();
    }

    void query_size() {
        winsize ws{};
        if (ioctl(out_fd_, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0)
            renderer_.resize(ws.ws_col, ws.ws_row);
        else
            renderer_.resize(kColumns, kLines);
    }

    void send(std::string_view bytes) {
        if (dead_ || bytes.empty()) return;
        if (write_all(out_fd_, bytes.data(), bytes.size(), kWriteStallMs)) return;
        if (errno == EAGAIN) {
            // The frame was cut short: the terminal's contents are unknown now.
            renderer_.invalidate();
        } else {
            dead_ = true;
        }
    }

    void read_keys(Machine& m) {
        SteadyTime now = std::chrono::steady_clock::now();
        std::vector<TermKey> keys;
        char buf[4096];
        for (;;) {
            ssize_t n = read(in_fd_, buf, sizeof buf);
            if (n > 0) {
                decoder_.feed(buf, static_cast<std::size_t>(n), now, keys);
                // A short read has taken all there was; reading on could block.
                if (static_cast<std::size_t>(n) < sizeof buf) break;
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
            // End of file or EIO: the terminal has hung up and nobody can answer us; the
            // program ends as on a hang-up, once its unsaved work is safe.
            dead_ = true;
            if (end_request_fd() >= 0) {
                request_end(SIGHUP);
                break;
            }
            std::fprintf(stderr, "zk: the terminal was closed\n");
            std::exit(1);
        }
        take(m, keys, now);
    }

    void take(Machine& m, const std::vector<TermKey>& keys, SteadyTime now) {
        for (const TermKey& k : keys) {
            if (k.kind == TermKey::Kind::Ignore) continue;
            if (renderer_.asks_for_room()) {
                beep_long();
                continue;
            }
            if (k.kind == TermKey::Kind::Copy) {
                copy_key(m, *this);
                continue;
            }
            // Pasted text says nothing about SHIFT.
            if (k.kind == TermKey::Kind::Paste) {
                host::log_key("terminal", k.scan, k.ch, true);
                machine_push_key(k.scan, k.ch, true);
                continue;
            }
            if (k.shifted) {
                m.shift |= kShiftShift;
                shift_release_ = now + kShiftRelease;
            } else {
                release_shift(m);
            }
            host::log_key("terminal", k.scan, k.ch, false);
            machine_push_key(k.scan, k.ch);
        }
    }

    void release_shift(Machine& m) {
        m.shift &= static_cast<uint8_t>(~kShiftShift);
        shift_release_.reset();
    }

    int in_fd_;
    int out_fd_;
    bool own_fd_;
    ColourMode colours_;
    TermRenderer renderer_;
    KeyDecoder decoder_;
    std::optional<SteadyTime> shift_release_;
    std::string frame_;
    bool synchronized_ = false;
    bool suspended_ = false;
    bool stopped_ = false;
    bool dead_ = false;
};

}  // namespace

std::unique_ptr<FrontEnd> make_terminal_frontend() {
    if (const char* term = std::getenv("TERM"); term && std::strcmp(term, "dumb") == 0) {
        std::fprintf(stderr,
                     "zk: this terminal (TERM=dumb) cannot show the 80 x 25 screen; run it in "
                     "a terminal emulator such as xterm, or with ZK_DISPLAY=sdl\n");
        return nullptr;
    }
    int in_fd = STDIN_FILENO;
    int out_fd = STDOUT_FILENO;
    bool own_fd = false;
    if (!isatty(in_fd) || !isatty(out_fd)) {
        int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) {
            std::fprintf(stderr,
                         "zk: no terminal: standard input and output are not a terminal and "
                         "/dev/tty cannot be opened (ZK_DISPLAY=headless runs without one)\n");
            return nullptr;
        }
        in_fd = out_fd = fd;
        own_fd = true;
    }
    termios mode{};
    if (tcgetattr(in_fd, &mode) != 0 || !prepare_process()) {
        std::fprintf(stderr, "zk: the terminal cannot be set up\n");
        if (own_fd) close(in_fd);
        return nullptr;
    }
    return std::make_unique<TerminalFrontEnd>(in_fd, out_fd, own_fd, mode);
}

}  // namespace pc98
