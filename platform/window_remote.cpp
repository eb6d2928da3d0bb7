// A program's display on the loader's window: frames go through the shared frame, the rest
// as messages. The loader going away is a hang-up: the program keeps its unsaved work in
// rescue files and ends, as it does when its terminal goes.
#include <signal.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "window_channel.h"

namespace pc98 {
namespace {

// Bytes in one row of the frame at three bytes a pixel: 640 * 3 = 1920.
constexpr int kPitch = kWidth * 3;

// Owns the mapping of the frame and unmaps it, while the socket stays open when the display goes.
// Once channel_receive has set closed_, nothing more is sent or read.
class LentDisplay : public WindowDisplay {
  public:
    LentDisplay(int socket, uint8_t* frame) : socket_(socket), frame_(frame) {}
    ~LentDisplay() override { munmap(frame_, kFrameBytes); }

    // Copies only the rows and columns of r, which must lie inside the screen. Both frames have
    // the same layout, so one offset serves both: x 8, y 2 gives 2 * 1920 + 24 = 3864.
    void show(const uint8_t* frame, const PixelRect& r) override {
        for (int y = r.y; y < r.y + r.height; ++y) {
            const std::size_t at = static_cast<std::size_t>(y) * kPitch + r.x * 3;
            std::memcpy(frame_ + at, frame + at, static_cast<std::size_t>(r.width) * 3);
        }
        // Sent after the copy, so that the pixels are in the shared frame before the loader hears
        // of them.
        send({.kind = ChannelKind::Frame, .rect = r});
    }

    void set_title(const std::string& title) override {
        ChannelMessage m{.kind = ChannelKind::Hello};
        // copy adds no terminator, so a long title is cut one byte short of the array.
        title.copy(m.text.data(), m.text.size() - 1);
        send(m);
    }

    // poll skips a negative descriptor; a closed socket would count as readable forever and keep
    // the program spinning.
    int input_fd() const override { return closed_ ? -1 : socket_; }

    void take_input(WindowInput& in) override {
        // Takes all that is waiting in one call. Keys add up in order, while a later Shift message
        // replaces an earlier one.
        while (!closed_) {
            std::optional<ChannelMessage> m = channel_receive(socket_, closed_);
            if (!m) break;
            switch (m->kind) {
                case ChannelKind::Key:
                    in.keys.push_back({m->scan, m->ch});
                    break;
                case ChannelKind::Shift:
                    in.shift = static_cast<uint8_t>(m->value);
                    break;
                case ChannelKind::ShiftReleased:
                    in.shift_released = true;
                    break;
                case ChannelKind::Copy:
                    in.copy = true;
                    break;
                default:
                    break;
            }
        }
        // hung_up_ lets the signal go out once, however often input is asked for after the close.
        if (closed_ && !hung_up_) {
            hung_up_ = true;
            kill(getpid(), SIGHUP);
        }
    }

    std::optional<SteadyTime> next_deadline() const override { return std::nullopt; }
    void on_deadline(SteadyTime, WindowInput&) override {}

    void text_input(bool on) override {
        send({.kind = ChannelKind::TextInput, .value = on ? 1 : 0});
    }
    void input_method_at(const PixelRect& cells) override {
        send({.kind = ChannelKind::InputMethodAt, .rect = cells});
    }
    void ring(int ms) override { send({.kind = ChannelKind::Ring, .value = ms}); }
    void set_pitch(int hz) override { send({.kind = ChannelKind::Pitch, .value = hz}); }

    bool read_window(std::vector<uint8_t>&, int&, int&) override { return false; }

  private:
    void send(const ChannelMessage& m) {
        if (!closed_) channel_send(socket_, m);
    }

    int socket_;
    uint8_t* frame_;
    bool closed_ = false;
    bool hung_up_ = false;
};

// The socket pair was made by the loader named: its peer's credentials are the loader's.
bool made_by(int socket, long pid) {
    ucred peer{};
    socklen_t size = sizeof peer;
    int type = 0;
    socklen_t type_size = sizeof type;
    // The type comes first: getsockopt fails on a descriptor that is no socket, and any other kind
    // of socket is turned down before its peer is looked at.
    return getsockopt(socket, SOL_SOCKET, SO_TYPE, &type, &type_size) == 0 &&
           type == SOCK_SEQPACKET &&
           getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.pid == pid &&
           peer.uid == getuid();
}

uint8_t* map_frame(int fd) {
    struct stat st {};
    // Touching a mapped page beyond the end of a file raises SIGBUS, so a file shorter than the
    // frame is refused here.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < static_cast<off_t>(kFrameBytes))
        return nullptr;
    void* p = mmap(nullptr, kFrameBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    return p == MAP_FAILED ? nullptr : static_cast<uint8_t*>(p);
}

}  // namespace

std::unique_ptr<WindowDisplay> loader_window_display() {
    const char* named = std::getenv(kWindowVariable);
    if (!named) return nullptr;
    // No stream here: one would bring the C++ locales into every start of the programs.
    long pid = 0;
    int socket = -1, frame_fd = -1, end = 0;
    // %n is not counted among the 3 and stores where reading stopped: "4242 5 6" gives end 8,
    // where the string must finish, so "4242 5 6x" is refused.
    if (std::sscanf(named, "%ld %d %d%n", &pid, &socket, &frame_fd, &end) != 3 ||
        named[end] != '\0' || socket < 0 || frame_fd < 0 || !made_by(socket, pid))
        return nullptr;
    uint8_t* frame = map_frame(frame_fd);
    if (!frame) return nullptr;
    return std::make_unique<LentDisplay>(socket, frame);
}

}  // namespace pc98
