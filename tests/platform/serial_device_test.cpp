// The termios serial device, on a pseudo-terminal: both ends share its settings, and the
// kernel holds a pseudo-terminal at 8 bits without parity, so only the other choices show.
#include "serial_device.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "support/scratch.h"

namespace {

// A pseudo-terminal whose slave stands in for the serial device.
struct Pty {
    int master = -1;
    std::string slave;
    Pty() {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0) slave = ptsname(master);
    }
    ~Pty() {
        if (master >= 0) close(master);
    }
    termios settings() const {
        termios t{};
        tcgetattr(master, &t);
        return t;
    }
};

struct LineCase {
    host::SerialLine line;
    speed_t speed;
    tcflag_t odd, stop, hardware_flow, software_flow;
};

class SerialLineTest : public testing::TestWithParam<LineCase> {};

TEST_P(SerialLineTest, OpenSetsTheLineRaw) {
    const LineCase& c = GetParam();
    Pty pty;
    ASSERT_FALSE(pty.slave.empty());
    std::string error;
    int fd = host::serial_device_open(pty.slave.c_str(), c.line, error);
    ASSERT_GE(fd, 0) << error;
    termios t = pty.settings();
    EXPECT_EQ(cfgetospeed(&t), c.speed);
    EXPECT_EQ(cfgetispeed(&t), c.speed);
    EXPECT_EQ(t.c_cflag & PARODD, c.odd);
    EXPECT_EQ(t.c_cflag & CSTOPB, c.stop);
    EXPECT_EQ(t.c_cflag & CRTSCTS, c.hardware_flow);
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF), c.software_flow);
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
    EXPECT_NE(t.c_cflag & CLOCAL, 0u);
    host::serial_device_close(fd);
}

INSTANTIATE_TEST_SUITE_P(Lines, SerialLineTest,
                         testing::Values(
                             // The dialer's line: 1200 bps 8N1 RTS/CTS.
                             LineCase{{4, 1, 2, 0, 2}, B1200, 0, 0, CRTSCTS, 0},
                             LineCase{{0, 0, 0, 2, 1}, B75, 0, CSTOPB, 0, IXON | IXOFF},
                             LineCase{{9, 1, 1, 1, 0}, B38400, PARODD, CSTOPB, 0, 0},
                             // Any flow value but 0 and 1 means RTS/CTS.
                             LineCase{{7, 1, 2, 0, 5}, B9600, 0, 0, CRTSCTS, 0}));

TEST(SerialDeviceTest, UnusableRateKeepsTheSpeedAndCloseRestoresTheSettings) {
    Pty pty;
    ASSERT_FALSE(pty.slave.empty());
    termios before = pty.settings();
    cfsetispeed(&before, B4800);
    cfsetospeed(&before, B4800);
    ASSERT_EQ(tcsetattr(pty.master, TCSANOW, &before), 0);

    for (int index : {10, -1}) {
        std::string error;
        int fd = host::serial_device_open(pty.slave.c_str(), {index, 1, 2, 0, 2}, error);
        ASSERT_GE(fd, 0) << error;
        termios during = pty.settings();
        EXPECT_EQ(cfgetospeed(&during), B4800) << index;
        EXPECT_EQ(during.c_cflag & CRTSCTS, static_cast<tcflag_t>(CRTSCTS));
        host::serial_device_close(fd);

        termios after = pty.settings();
        EXPECT_EQ(after.c_cflag, before.c_cflag);
        EXPECT_EQ(after.c_iflag, before.c_iflag);
        EXPECT_EQ(after.c_lflag, before.c_lflag);
        EXPECT_EQ(after.c_oflag, before.c_oflag);
    }
}

TEST(SerialDeviceTest, UnusableDevicesFailWithTheirPath) {
    TempDir dir;
    std::string plain = dir / "plain";
    std::ofstream(plain) << "not a tty\n";
    std::string missing = dir / "ttyNONE";
    for (const std::string& path : {missing, plain}) {
        std::string error;
        EXPECT_EQ(host::serial_device_open(path.c_str(), {}, error), -1);
        EXPECT_NE(error.find(path), std::string::npos) << error;
    }
}

TEST(SerialDeviceTest, BytesBothWaysAndTheHangUp) {
    Pty pty;
    ASSERT_FALSE(pty.slave.empty());
    std::string error;
    int fd = host::serial_device_open(pty.slave.c_str(), {}, error);
    ASSERT_GE(fd, 0) << error;
    EXPECT_EQ(host::serial_device_lines(fd), host::ModemLines::None);

    uint8_t buf[16];
    EXPECT_EQ(host::serial_device_read(fd, buf, sizeof buf), 0);  // nothing yet, no blocking

    const uint8_t out[] = {'A', 'T', '\r', 0x00, 0xFF};
    EXPECT_EQ(host::serial_device_write(fd, out, sizeof out), 5);
    uint8_t got[8] = {};
    ASSERT_EQ(read(pty.master, got, sizeof got), 5);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(got), 5), std::string("AT\r\0\xFF", 5));

    ASSERT_EQ(write(pty.master, "\x0D\x0A\x11\x13", 4), 4);
    pollfd p{fd, POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 2000), 1);
    ASSERT_EQ(host::serial_device_read(fd, buf, sizeof buf), 4);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 4), "\x0D\x0A\x11\x13");

    close(pty.master);
    pty.master = -1;
    EXPECT_EQ(host::serial_device_read(fd, buf, sizeof buf), -1);
    EXPECT_EQ(host::serial_device_write(fd, out, sizeof out), -1);
    host::serial_device_close(fd);
}

}  // namespace
