// The serial driver: its rings, and whole exchanges with the fake modem on a pseudo-terminal.
// No test opens a real serial port: ZK_SERIAL always names a pseudo-terminal or a missing path.
#include "serial.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "current_frontend.h"
#include "headless.h"
#include "machine.h"
#include "machine_wait.h"
#include "support/files.h"
#include "support/scratch.h"

// Handed to posix_spawn() so that the fake modem inherits this process's environment.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Waits as the program does, until done() holds or two seconds have passed.
bool wait_until(const std::function<bool()>& done) {
    auto deadline = Clock::now() + std::chrono::seconds(2);
    // done() is asked before the clock, so a condition that comes true during the last wait still
    // counts even if the deadline has passed meanwhile.
    while (!done()) {
        if (Clock::now() > deadline) return false;
        pc98::machine_wait(20);
    }
    return true;
}

// Empties the ring without waiting for more. The int matters: serial_get() gives -1 for an empty
// ring, and a received 0xFF must stay distinct from it.
std::string take_received() {
    std::string got;
    for (int c; (c = serial_get()) >= 0;) got.push_back(static_cast<char>(c));
    return got;
}

void send_text(const std::string& text) {
    for (char c : text) serial_put(static_cast<uint8_t>(c));
}

// A pseudo-terminal the test drives from the modem's end.
struct Pty {
    // An empty slave name means that the setup failed, so tests check it before they point
    // ZK_SERIAL at it.
    int master = -1;
    std::string slave;
    Pty() {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        // The slave side has to be granted and unlocked before anything can open it by name.
        if (master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0) slave = ptsname(master);
    }
    ~Pty() {
        if (master >= 0) close(master);
    }
    // Up to want bytes that reach the modem's end, each within wait_ms of the one before.
    std::string read_up_to(std::size_t want, int wait_ms = 2000) const {
        std::string got;
        char buf[512];
        pollfd p{master, POLLIN, 0};
        while (got.size() < want && poll(&p, 1, wait_ms) == 1) {
            // The size is capped at what is still wanted, so further bytes stay in the terminal
            // for a later call.
            ssize_t n = read(master, buf, std::min(sizeof buf, want - got.size()));
            if (n <= 0) break;
            got.append(buf, static_cast<std::size_t>(n));
        }
        return got;
    }
};

class SerialTest : public testing::Test {
  protected:
    // The driver's rings and its port are global. Without a reset on both sides of a test, bytes
    // queued for a closed port would go out in the next test that opens one.
    void SetUp() override {
        pc98::frontend_install(std::make_unique<pc98::HeadlessFrontEnd>());
        pc98::machine_reset();
        serial_reset();
    }
    void TearDown() override { serial_reset(); }
};

// Multiplying by 7 runs through all 256 byte values before repeating, and i / 256 shifts each
// further block: byte 0 is 0 and byte 256 is 1. A lost or repeated block of 256 therefore shows.
// The values include 0x11 and 0x13, so the receiving test needs a line that does not act on XON
// and XOFF.
std::string pattern(std::size_t n) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 7 + i / 256);
    return s;
}

TEST_F(SerialTest, ReceiveRingKeepsTheFirst1024BytesAndDropsTheRest) {
    EXPECT_EQ(serial_get(), -1);
    EXPECT_EQ(serial_rx_count(), 0);

    Pty pty;
    ASSERT_FALSE(pty.slave.empty());
    EnvOverride device("ZK_SERIAL", pty.slave.c_str());
    ASSERT_EQ(serial_open(4, 1, 2, 0, 2), 1) << serial_error_text();

    std::string sent = pattern(kSerialRing);
    ASSERT_EQ(write(pty.master, sent.data(), sent.size()), static_cast<ssize_t>(sent.size()));
    ASSERT_TRUE(wait_until([] { return serial_rx_count() == kSerialRing; }));
    ASSERT_EQ(write(pty.master, "X", 1), 1);
    // Gives the driver time to take in the byte that no longer fits; without it the count would
    // prove nothing.
    pc98::machine_sleep(100);
    EXPECT_EQ(serial_rx_count(), kSerialRing);

    EXPECT_EQ(take_received(), sent);
    EXPECT_EQ(serial_rx_count(), 0);
    EXPECT_EQ(serial_get(), -1);

    // Room again: the next byte is kept.
    ASSERT_EQ(write(pty.master, "Y", 1), 1);
    ASSERT_TRUE(wait_until([] { return serial_rx_count() == 1; }));
    // Getting Y first also shows that the X was really dropped and did not just wait in the
    // terminal for room.
    EXPECT_EQ(serial_get(), 'Y');
}

TEST_F(SerialTest, TransmitRingDropsBeyond1024AndKeepsItsBytesUntilOpened) {
    std::string queued = pattern(kSerialRing + 6);
    send_text(queued);  // the port is closed: everything waits in the ring

    Pty pty;
    ASSERT_FALSE(pty.slave.empty());
    EnvOverride device("ZK_SERIAL", pty.slave.c_str());
    ASSERT_EQ(serial_open(4, 1, 2, 0, 2), 1) << serial_error_text();
    // Asks for all 1030 bytes, so that any of the last six would show if they had been kept. Since
    // they never come, the read ends after 300 ms of silence.
    EXPECT_EQ(pty.read_up_to(queued.size(), 300), queued.substr(0, kSerialRing));

    // The ring has room again after the open, and a byte with all bits set passes unchanged. No
    // machine_wait() runs before the read, so sending must not depend on it.
    serial_put(0xFF);
    EXPECT_EQ(pty.read_up_to(1), "\xFF");
}

// With no port open, every call must still return: the open gives 0 and an error text naming the
// path, serial_cs_off() gives 1 for not connected, and reading finds an empty ring.
TEST_F(SerialTest, MissingDeviceIsReportedAndEverythingStaysHarmless) {
    TempDir dir;
    std::string path = dir / "ttyNONE";
    EnvOverride device("ZK_SERIAL", path.c_str());
    EXPECT_EQ(serial_open(4, 1, 2, 0, 2), 0);
    EXPECT_NE(std::string(serial_error_text()).find(path), std::string::npos)
        << serial_error_text();
    EXPECT_EQ(serial_cs_off(), 1);
    serial_put('A');
    EXPECT_EQ(serial_get(), -1);
    EXPECT_EQ(serial_rx_count(), 0);
    serial_line_switch(1);
    serial_close();
}

TEST_F(SerialTest, HangUpIsNoticedWhileWaiting) {
    Pty pty;
    ASSERT_FALSE(pty.slave.empty());
    EnvOverride device("ZK_SERIAL", pty.slave.c_str());
    ASSERT_EQ(serial_open(4, 1, 2, 0, 2), 1) << serial_error_text();
    EXPECT_STREQ(serial_error_text(), "");
    ASSERT_EQ(write(pty.master, "OK", 2), 2);
    ASSERT_TRUE(wait_until([] { return serial_rx_count() == 2; }));

    close(pty.master);
    // Marks the descriptor as closed, or the destructor would close the same number again, which
    // may belong to another file by then.
    pty.master = -1;
    // Only the program's own wait runs here: the descriptor is served by machine_wait.
    ASSERT_TRUE(wait_until([] { return *serial_error_text() != '\0'; }));
    EXPECT_NE(std::string(serial_error_text()).find("disconnected"), std::string::npos);
    // Bytes received before the hang-up stay readable after it.
    EXPECT_EQ(take_received(), "OK");
    // Writing and closing must also return on a line that is gone.
    serial_put('A');
    serial_close();
}

// A modem that has said XOFF holds the program's output. The close waits about a second for
// the line to be let go; what still cannot go out then is dropped, never sent at the next open,
// where it would dial again or swallow the next command.
struct HeldCase {
    const char* name;
    int release_after_ms;  // XON this long into the close; negative: only at the next open
    const char* at_close;  // what the modem has received when the close is over
};

class HeldLineTest : public SerialTest, public testing::WithParamInterface<HeldCase> {};

// With XON after 300 ms the command still goes out during the close. Without it the close gives up
// after about a second, and the modem's end must have received nothing. The limit of 1800 ms
// leaves some slack above that second but would catch a second round of waiting.
TEST_P(HeldLineTest, CloseSendsTheCommandOnceLetGoOrDropsItAfterASecond) {
    const HeldCase& c = GetParam();
    Pty pty;
    ASSERT_FALSE(pty.slave.empty());
    EnvOverride device("ZK_SERIAL", pty.slave.c_str());
    // The last argument is 1 here and 2 in the other tests: this line has to obey XON and XOFF.
    ASSERT_EQ(serial_open(4, 1, 2, 0, 1), 1) << serial_error_text();
    ASSERT_EQ(write(pty.master, "\x13", 1), 1);
    usleep(200000);  // the line discipline takes the XOFF in on its own time
    send_text("ATDPW0312\r");

    // serial_close() blocks this thread, so the XON has to come from another. The lambda uses
    // locals by reference and must be joined before the test returns.
    std::thread modem([&] {
        if (c.release_after_ms < 0) return;
        usleep(static_cast<useconds_t>(c.release_after_ms) * 1000);
        if (write(pty.master, "\x11", 1) != 1) ADD_FAILURE() << "XON not written";
    });
    const auto started = Clock::now();
    serial_close();
    const auto took = Clock::now() - started;
    modem.join();
    EXPECT_LT(took, std::chrono::milliseconds(1800));
    EXPECT_EQ(pty.read_up_to(64, 300), c.at_close);

    ASSERT_EQ(serial_open(4, 1, 2, 0, 1), 1) << serial_error_text();
    // Lets the line go in case it is still held. In the other case it has been released already
    // and this changes nothing.
    ASSERT_EQ(write(pty.master, "\x11", 1), 1);
    usleep(200000);
    serial_put('Z');
    ASSERT_TRUE(wait_until([] { return true; }));
    // Only the new byte may arrive. A command left in the ring or in the terminal would come out
    // ahead of the Z.
    EXPECT_EQ(pty.read_up_to(64, 300), "Z");
}

INSTANTIATE_TEST_SUITE_P(Releases, HeldLineTest,
                         testing::Values(HeldCase{"LetGoWithinASecond", 300, "ATDPW0312\r"},
                                         HeldCase{"HeldPastTheClose", -1, ""}),
                         [](const auto& p) { return std::string(p.param.name); });

// The fake modem, started as the dialer's tests use it.
class FakeModem {
  public:
    // Starts the modem with its standard output on a pipe and takes the first line it prints as
    // the device path. If any step fails, device() stays empty, which the caller must check.
    explicit FakeModem(std::vector<std::string> args) {
        std::string program = modem_program();
        args.insert(args.begin(), program);
        std::vector<char*> argv;
        // argv points into the strings of args, so args must not change after this loop; the
        // program name is inserted before it for that reason.
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        int out[2];
        if (pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        // posix_spawn() returns an error number and may leave the pid unspecified on failure, so
        // it is set back to -1 here.
        if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        // Our copy of the write end must be closed before reading. Otherwise a modem that dies
        // without printing would never give end of file, and the read would run into its
        // two-second limit.
        close(out[1]);
        device_ = read_line(out[0]);
        close(out[0]);
    }
    ~FakeModem() {
        // The guard is essential: kill() with -1 would signal every process this user may signal.
        // The waitpid() afterwards leaves no zombie behind.
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    // Two copies would both stop and reap the same process.
    FakeModem(const FakeModem&) = delete;
    FakeModem& operator=(const FakeModem&) = delete;

    const std::string& device() const { return device_; }

    // True when the modem ends by itself within two seconds.
    bool ends() {
        // 200 rounds of 10 ms make the two seconds. Once the process is reaped, pid_ becomes -1,
        // so the destructor cannot signal a number the system has given to another process. A
        // modem that never started also counts as ended, so check device() first.
        for (int i = 0; i < 200 && pid_ > 0; ++i) {
            if (waitpid(pid_, nullptr, WNOHANG) == pid_)
                pid_ = -1;
            else
                usleep(10000);
        }
        return pid_ < 0;
    }

  private:
    // Beside the test programs' folder: <build>/tests/common_tests, <build>/bin/zkfakemodem.
    static std::string modem_program() {
        if (const char* env = std::getenv("ZK_FAKEMODEM")) return env;
        auto self = std::filesystem::read_symlink("/proc/self/exe");
        return (self.parent_path().parent_path() / "bin" / "zkfakemodem").string();
    }
    static std::string read_line(int fd) {
        std::string line;
        pollfd p{fd, POLLIN, 0};
        // Reading byte by byte stops exactly at the newline. The two seconds apply to each byte,
        // not to the whole line.
        char c;
        while (poll(&p, 1, 2000) == 1 && read(fd, &c, 1) == 1 && c != '\n') line.push_back(c);
        return line;
    }

    pid_t pid_ = -1;
    std::string device_;
};

struct Exchange {
    std::string command;  // sent with CR
    std::string answer;   // expected in full, "" for silence
};

struct ModemCase {
    const char* name;
    std::vector<std::string> args;
    std::vector<Exchange> exchanges;
};

class FakeModemTest : public SerialTest, public testing::WithParamInterface<ModemCase> {};

// Runs a case's exchanges over one open line, then closes it and compares the modem's log with
// what was sent. The log check catches a command that was altered or sent twice even when its
// answer was right.
TEST_P(FakeModemTest, ExchangeThroughTheProgramsWaitAndHangUpOnClose) {
    const ModemCase& c = GetParam();
    TempDir dir;
    std::string log = dir / "modem.log";
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--log", log});
    FakeModem modem(args);
    ASSERT_FALSE(modem.device().empty()) << "zkfakemodem did not start (build it first)";
    EnvOverride device("ZK_SERIAL", modem.device().c_str());

    ASSERT_EQ(serial_open(4, 1, 2, 0, 2), 1) << serial_error_text();
    EXPECT_EQ(serial_cs_off(), 0);  // no modem-status lines counts as connected
    {
        // Line settings belong to the terminal, not to a descriptor, so a second open shows what
        // serial_open() has set.
        int probe = open(modem.device().c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
        ASSERT_GE(probe, 0);
        termios t{};
        ASSERT_EQ(tcgetattr(probe, &t), 0);
        // Must be closed before serial_close(): the modem sees the line drop only when no
        // descriptor holds the slave side open.
        close(probe);
        EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B1200));
        EXPECT_NE(t.c_cflag & CRTSCTS, 0u);
        // With echo on, the modem's answers would be sent back to it as if they were commands.
        EXPECT_EQ(t.c_lflag & (ICANON | ECHO), 0u);
    }

    std::string expected_log;
    for (const Exchange& e : c.exchanges) {
        send_text(e.command + "\r");
        expected_log += e.command + "\n";
        std::string got;
        if (e.answer.empty()) {
            // Silence needs a fixed wait. Waiting for zero bytes would succeed at once and prove
            // nothing.
            pc98::machine_sleep(200);
            got = take_received();
        } else {
            // Each call empties the ring, so an answer that comes in pieces is gathered in got.
            // The result of the wait is not checked, because the comparison below shows what did
            // arrive.
            wait_until([&] {
                got += take_received();
                return got.size() >= e.answer.size();
            });
        }
        EXPECT_EQ(got, e.answer) << e.command;
    }

    serial_close();
    // The modem must have ended before its log is read, so that the log is complete.
    EXPECT_TRUE(modem.ends()) << "the modem did not see the line drop";
    EXPECT_EQ(read_file(log), expected_log);
}

const std::string kOk = "\r\nOK\r\n";
const std::string kBusy = "\r\nBUSY\r\n";

// With "--busy 2" the first two dials get BUSY and the third connects; its hyphen must reach the
// log unchanged. With "--silent" a plain dial gets no answer, while one ending in a semicolon gets
// OK, and the modem must still answer ATH0 and notice the close.
INSTANTIATE_TEST_SUITE_P(Modems, FakeModemTest,
                         testing::Values(ModemCase{"BusyThenConnect",
                                                   {"--busy", "2"},
                                                   {{"ATQ0V1X4H0&C1", kOk},
                                                    {"ATDTW0312345678", kBusy},
                                                    {"ATDTW0312345678", kBusy},
                                                    {"ATDTW-0312345678", "\r\nCONNECT\r\n"}}},
                                         ModemCase{"SilentDialStillHangsUp",
                                                   {"--silent"},
                                                   {{"ATQ0V1X1H0&C1", kOk},
                                                    {"ATDP0,123", ""},
                                                    {"ATDT,,,*2##;", kOk},
                                                    {"ATH0", kOk}}}),
                         [](const testing::TestParamInfo<ModemCase>& p) { return p.param.name; });

}  // namespace
