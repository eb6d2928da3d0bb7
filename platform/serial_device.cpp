// The serial port through termios.
#include "serial_device.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace host {
namespace {

constexpr std::array<speed_t, 10> kSpeeds = {B75,   B150,  B300,  B600,   B1200,
                                             B2400, B4800, B9600, B19200, B38400};
constexpr std::array<tcflag_t, 2> kSizes = {CS7, CS8};
constexpr std::array<tcflag_t, 3> kParities = {PARENB, PARENB | PARODD, 0};
constexpr std::array<tcflag_t, 3> kStopBits = {0, CSTOPB, CSTOPB};

struct FlowBits {
    tcflag_t input;
    tcflag_t control;
};
constexpr std::array<FlowBits, 3> kFlows = {{{0, 0}, {IXON | IXOFF, 0}, {0, CRTSCTS}}};

template <typename T, std::size_t N>
T pick(const std::array<T, N>& table, int index) {
    if (index < 0) index = static_cast<int>(N) - 1;
    return table[std::min<std::size_t>(static_cast<std::size_t>(index), N - 1)];
}

// The settings each open device had before we changed them.
struct Saved {
    int fd;
    termios settings;
};
std::vector<Saved> g_saved;

void set_line(termios& t, const SerialLine& line) {
    cfmakeraw(&t);
    t.c_iflag &= ~(IXON | IXOFF | IXANY);
    t.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    // CLOCAL: a modem that does not raise carrier must not block reads; HUPCL: a program that
    // dies with the port open still lets the modem go.
    t.c_cflag |= CREAD | CLOCAL | HUPCL | pick(kSizes, line.char_length) |
                 pick(kParities, line.parity) | pick(kStopBits, line.stop_bits);
    FlowBits flow = pick(kFlows, line.flow);
    t.c_iflag |= flow.input;
    t.c_cflag |= flow.control;
    // VMIN 1 (with O_NONBLOCK it never waits) so that an empty line answers EAGAIN and a
    // read of 0 bytes can only mean a hang-up; with VMIN 0 the two look alike.
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    if (line.rate_index >= 0 && line.rate_index < static_cast<int>(kSpeeds.size())) {
        cfsetispeed(&t, kSpeeds[line.rate_index]);
        cfsetospeed(&t, kSpeeds[line.rate_index]);
    }
}

// Untranslated, so that the text stays ASCII whatever the locale.
std::string reason(const char* path, int err) {
    const char* text = strerrordesc_np(err);
    return std::string(path) + ": " + (text ? text : "unknown error");
}

bool line_gone(int err) {
    return err != EAGAIN && err != EWOULDBLOCK && err != EINTR;
}

}  // namespace

std::string serial_device_path() {
    const char* env = std::getenv("ZK_SERIAL");
    return env && *env ? env : "/dev/ttyS0";
}

int serial_device_open(const char* path, const SerialLine& line, std::string& error) {
    int fd = open(path, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = reason(path, errno);
        return -1;
    }
    termios before;
    if (tcgetattr(fd, &before) != 0) {
        error = errno == ENOTTY ? std::string(path) + ": not a serial device" : reason(path, errno);
        close(fd);
        return -1;
    }
    termios after = before;
    set_line(after, line);
    if (tcsetattr(fd, TCSANOW, &after) != 0) {
        error = reason(path, errno);
        close(fd);
        return -1;
    }
    g_saved.push_back({fd, before});
    error.clear();
    return fd;
}

void serial_device_close(int fd) {
    if (fd < 0) return;
    int lines = TIOCM_DTR | TIOCM_RTS;
    ioctl(fd, TIOCMBIC, &lines);  // fails harmlessly on a device without modem lines
    auto it =
        std::find_if(g_saved.begin(), g_saved.end(), [fd](const Saved& s) { return s.fd == fd; });
    if (it != g_saved.end()) {
        tcsetattr(fd, TCSANOW, &it->settings);
        g_saved.erase(it);
    }
    close(fd);
}

long serial_device_read(int fd, uint8_t* buf, std::size_t max) {
    if (max == 0) return 0;
    ssize_t n = read(fd, buf, max);
    if (n > 0) return n;
    if (n == 0) return -1;
    return line_gone(errno) ? -1 : 0;
}

long serial_device_write(int fd, const uint8_t* buf, std::size_t len) {
    if (len == 0) return 0;
    ssize_t n = write(fd, buf, len);
    if (n >= 0) return n;
    return line_gone(errno) ? -1 : 0;
}

long serial_device_unsent(int fd) {
    int queued = 0;
    if (ioctl(fd, TIOCOUTQ, &queued) != 0) return 0;
    return queued;
}

void serial_device_discard(int fd) {
    tcflush(fd, TCOFLUSH);
}

ModemLines serial_device_lines(int fd) {
    int lines = 0;
    if (ioctl(fd, TIOCMGET, &lines) != 0) return ModemLines::None;
    return (lines & TIOCM_CTS) ? ModemLines::CtsOn : ModemLines::CtsOff;
}

}  // namespace host
