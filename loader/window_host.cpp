// The loader holds the window, and the programs it starts draw into it.
//
// A launch ends one program and starts another (the manager leaves the address book's
// command and ends; the loader runs it, then starts the manager again). A window of each
// program's own would vanish at every launch and come back centred at its default size. The
// loader lives for the whole session, so it opens the one window, and the programs get a
// display on it (window_channel.h): they compose their frames as before, write the changed
// rectangle into a shared frame and send the rectangle; the loader paints it and sends back
// the keys typed, and plays the tones asked for. Between two programs the window keeps the
// last picture, its place, its size and its scale; the loader's own messages appear in it.
// The programs never map SDL; only the loader does. Handing an SDL window from one process to
// the next is not possible on Wayland, and on X11 only by wrapping a foreign window.
//
// Keys typed while no program draws (between two programs, or while a command of the user's
// runs) are dropped, and so are those the last program left unread: they were meant for a
// screen that has gone.
#include "window_host.h"

#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "machine.h"
#include "raster.h"
#include "scan_codes.h"
#include "txt.h"

namespace {

using pc98::ChannelKind;
using pc98::ChannelMessage;

// Where the loader's message stands: lines 11-15, the text from line 12.
constexpr int kMessageFirstLine = 11;
constexpr int kMessageLines = 5;
constexpr int kCellHeight = 16;

// Without a pidfd (kernels before 5.3), the child is looked for this often.
constexpr int kChildRoundMs = 100;

bool has_ended(int pid) {
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0)
        return errno != EINTR;
    return info.si_pid == pid;
}

int poll_timeout(const std::optional<pc98::SteadyTime>& deadline, int limit) {
    if (!deadline) return limit;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          *deadline - std::chrono::steady_clock::now())
                          .count();
    const int ms = static_cast<int>(std::max<long long>(left, 0));
    return limit < 0 ? ms : std::min(ms, limit);
}

// RETURN goes on, and so does ESC, which closing the window sends.
bool goes_on(const pc98::KeyEvent& key) {
    return key.scan == kScanReturn || key.scan == kScanEsc;
}

}  // namespace

std::unique_ptr<LoaderWindow> LoaderWindow::make(bool& failed) {
    failed = false;
    const char* display = std::getenv("ZK_DISPLAY");
    if (!display || std::strcmp(display, "sdl") != 0) return nullptr;
    pc98::LoaderChannel channel;
    if (!pc98::channel_make(channel)) {
        std::fprintf(stderr, "zkmanag: no window can be shared: %s\n", std::strerror(errno));
        failed = true;
        return nullptr;
    }
    setenv(pc98::kWindowVariable, pc98::channel_variable(channel).c_str(), 1);
    return std::unique_ptr<LoaderWindow>(new LoaderWindow(channel));
}

LoaderWindow::LoaderWindow(pc98::LoaderChannel channel) : channel_(channel) {}

void LoaderWindow::lend(host::ChildSetup& setup) const {
    setup.keep.push_back(channel_.program_end);
    setup.keep.push_back(channel_.frame_fd);
}

int LoaderWindow::serve_until_ended(int pid) {
    // The window opens while the manager starts: its first frame waits in the channel.
    if (!display_) display_ = pc98::open_window_display("ZK manager");
    if (!display_) {
        // Without the loader's end of the channel, the manager ends as on a hang-up.
        close(channel_.window_end);
        host::child_wait(pid);
        return 1;
    }
    const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    while (!has_ended(pid)) wait_once(pidfd);
    if (pidfd >= 0) close(pidfd);
    // Its last frames, then nothing of it is left in the channel.
    serve_program();
    forget_program();
    return host::child_wait(pid);
}

void LoaderWindow::tell(const std::string& text) {
    pc98::Machine& m = pc98::machine();
    pc98::machine_reset();
    m.graphics_on = false;
    txt_print(2, kMessageFirstLine + 1, kWhite, text.c_str(), kNoEffect);
    std::vector<uint8_t> frame;
    pc98::compose_screen(m, frame);
    display_->show(frame.data(), {0, (kMessageFirstLine - 1) * kCellHeight, pc98::kWidth,
                                  kMessageLines * kCellHeight});
    for (;;) {
        pollfd fds[1] = {{display_->input_fd(), POLLIN, 0}};
        poll(fds, fds[0].fd >= 0 ? 1 : 0, poll_timeout(display_->next_deadline(), -1));
        pc98::WindowInput in;
        display_->take_input(in);
        display_->on_deadline(std::chrono::steady_clock::now(), in);
        for (const pc98::KeyEvent& key : in.keys)
            if (goes_on(key)) return;
    }
}

// Sleeps until the window, the program or the child's end has something, or a deadline of
// the window's comes, and serves what there is.
void LoaderWindow::wait_once(int pidfd) {
    pollfd fds[3] = {
        {channel_.window_end, POLLIN, 0}, {pidfd, POLLIN, 0}, {display_->input_fd(), POLLIN, 0}};
    const int count = display_->input_fd() >= 0 ? 3 : 2;
    poll(fds, count, poll_timeout(display_->next_deadline(), pidfd >= 0 ? -1 : kChildRoundMs));
    serve_program();
    pc98::WindowInput in;
    display_->take_input(in);
    const auto deadline = display_->next_deadline();
    if (deadline && *deadline <= std::chrono::steady_clock::now())
        display_->on_deadline(std::chrono::steady_clock::now(), in);
    forward(in);
}

void LoaderWindow::serve_program() {
    bool closed = false;
    while (std::optional<ChannelMessage> m = pc98::channel_receive(channel_.window_end, closed)) {
        switch (m->kind) {
            case ChannelKind::Hello:
                m->text.back() = '\0';
                display_->set_title(m->text.data());
                program_drawing_ = true;
                break;
            case ChannelKind::Frame: {
                const pc98::PixelRect& r = m->rect;
                if (r.x >= 0 && r.y >= 0 && r.width > 0 && r.height > 0 &&
                    r.x + r.width <= pc98::kWidth && r.y + r.height <= pc98::kHeight)
                    display_->show(channel_.frame, r);
                break;
            }
            case ChannelKind::TextInput:
                display_->text_input(m->value != 0);
                break;
            case ChannelKind::InputMethodAt:
                display_->input_method_at(m->rect);
                break;
            case ChannelKind::Ring:
                display_->ring(m->value);
                break;
            case ChannelKind::Pitch:
                display_->set_pitch(m->value);
                break;
            default:
                break;
        }
    }
}

void LoaderWindow::forward(const pc98::WindowInput& in) {
    if (!program_drawing_) return;
    const int to = channel_.window_end;
    if (in.shift_released) pc98::channel_send(to, {.kind = ChannelKind::ShiftReleased});
    for (const pc98::KeyEvent& key : in.keys)
        pc98::channel_send(to, {.kind = ChannelKind::Key, .scan = key.scan, .ch = key.ch});
    if (in.shift) pc98::channel_send(to, {.kind = ChannelKind::Shift, .value = *in.shift});
    if (in.copy) pc98::channel_send(to, {.kind = ChannelKind::Copy});
}

void LoaderWindow::forget_program() {
    bool closed = false;
    while (pc98::channel_receive(channel_.program_end, closed)) {
    }
    program_drawing_ = false;
    display_->text_input(false);
}
