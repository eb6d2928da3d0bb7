// The address program's telephone and pager in a real terminal emulator, with the fake Hayes
// modem on a pseudo-terminal as the serial device.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "programs.h"
#include "term_session.h"

namespace {

std::vector<std::string> read_lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// One record: Read, Name, Post, Tel1, Tel2, Addr, Note.
std::string address_file(const std::vector<std::string>& fields) {
    std::string bytes = ";" + std::string(47, '-') + "\r\n";
    for (int k = 0; k < 7; ++k)
        bytes += address_field(k < static_cast<int>(fields.size()) ? fields[k] : "");
    return bytes + "ADDRES_DAT_END:\r\n";
}

// zkfakemodem running beside the test: its device and its log of command lines.
class FakeModem {
  public:
    FakeModem(const std::string& log, const std::vector<std::string>& options) : log_(log) {
        int out[2];
        if (pipe(out) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], 1);
            close(out[0]);
            close(out[1]);
            std::vector<std::string> args{bin_path("zkfakemodem"), "--log", log};
            args.insert(args.end(), options.begin(), options.end());
            std::vector<char*> argv;
            for (std::string& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(out[1]);
        char c = 0;
        while (read(out[0], &c, 1) == 1 && c != '\n') device_ += c;
        close(out[0]);
    }
    ~FakeModem() {
        if (pid_ > 0 && !ended(0)) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    FakeModem(const FakeModem&) = delete;
    FakeModem& operator=(const FakeModem&) = delete;

    const std::string& device() const { return device_; }
    std::vector<std::string> lines() const { return read_lines(log_); }
    // The modem ends when the program closes the line (DTR drops).
    bool ended(int timeout_ms) {
        for (int waited = 0;; waited += 20) {
            if (reaped_ || waitpid(pid_, nullptr, WNOHANG) == pid_) return reaped_ = true;
            if (waited >= timeout_ms) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

  private:
    std::string log_;
    std::string device_;
    pid_t pid_ = -1;
    bool reaped_ = false;
};

bool wait_for(TermSession& t, const char* text, int timeout_ms = 10000) {
    return t.wait_until([&] { return t.screen_contains(text); }, timeout_ms);
}

// The card screen's clock, which ticks faster than the output can settle with the clock
// sped up.
constexpr int kClockRow = 1;

void press_escape(TermSession& t) {
    t.send("\x1b");
    t.settle_apart_from(kClockRow, 200);
}

TEST(Dialer, Tel1IsDialledWithRedialsOnBusyAndReturnReleasesTheModem) {
    const std::string home = temp_home();
    write_file(home + "/ZKMADD.DAT", address_file({"Yomi", "Name", "", "0312345678 office"}));
    write_file(home + "/ZKMENU.DAT", "REDIAL_TIME:1\r\n");
    FakeModem modem(home + "/modem.log", {"--busy", "3"});
    ASSERT_FALSE(modem.device().empty());

    TermSession t({bin_path("zkmadd")}, modem_env(home, modem.device()));
    ASSERT_TRUE(wait_for(t, "Tel1")) << t.row(8);
    t.settle_apart_from(kClockRow);
    t.send("a");
    ASSERT_TRUE(wait_for(t, "後にリダイヤルします", 15000)) << t.row(13);
    ASSERT_TRUE(t.wait_until([&] { return modem.lines().size() == 6; }, 20000));
    t.settle_apart_from(kClockRow);
    t.send("\r");
    EXPECT_TRUE(modem.ended(3000));
    const std::vector<std::string> expected{"",
                                            "ATQ0V1X4H0&C1",
                                            "ATDPW0312345678 ",
                                            "ATDPW0312345678 ",
                                            "ATDPW0312345678 ",
                                            "ATDPW-0312345678 "};
    EXPECT_EQ(modem.lines(), expected);
    ASSERT_TRUE(wait_for(t, "Tel1"));
    press_escape(t);
    EXPECT_EQ(t.wait_exit(), 0);
}

// ESC while the program waits to dial: the dial command queued just before the stop still
// reaches the modem whole, so the next call on the same modem initialises and dials again.
TEST(Dialer, ACallStoppedRightAfterItsDialLeavesTheModemReadyForTheNext) {
    const std::string home = temp_home();
    write_file(home + "/ZKMADD.DAT", address_file({"Yomi", "Name", "", "0312345678"}));
    FakeModem modem(home + "/modem.log", {"--silent", "--calls", "2"});
    ASSERT_FALSE(modem.device().empty());

    TermSession t({bin_path("zkmadd")}, modem_env(home, modem.device(), 20));
    for (std::size_t call = 1; call <= 2; ++call) {
        ASSERT_TRUE(wait_for(t, "Tel1")) << t.row(8);
        t.settle_apart_from(kClockRow);
        t.send("a");
        // The modem has answered the initialisation: the program waits two seconds (a tenth
        // of one at this rate), then queues the dial and takes the ESC.
        ASSERT_TRUE(t.wait_until([&] { return modem.lines().size() == 3 * call - 1; }, 15000));
        t.send("\x1b");
        ASSERT_TRUE(t.wait_until([&] { return modem.lines().size() == 3 * call; }, 5000))
            << "call " << call;
    }
    EXPECT_TRUE(modem.ended(5000));
    const std::vector<std::string> expected{"", "ATQ0V1X4H0&C1", "ATDPW0312345678 ",
                                            "", "ATQ0V1X4H0&C1", "ATDPW0312345678 "};
    EXPECT_EQ(modem.lines(), expected);
    ASSERT_TRUE(wait_for(t, "Tel1"));
    press_escape(t);
    EXPECT_EQ(t.wait_exit(), 0);
}

TEST(Pager, AMessageIsSentConvertedAfterTheServiceAndTheLineHungUp) {
    const std::string home = temp_home();
    write_file(home + "/ZKMADD.DAT", address_file({"Yomi", "Name"}));
    write_file(home + "/ZKMENU.DAT",
               "MAS_WAIT:2\r\nPK_LIST_TOP\r\n0312345678;Suzuki\r\nPK_LIST_END\r\n"
               "PK_MES_TOP\r\n12-34;Call back\r\nPK_MES_END\r\n");
    FakeModem modem(home + "/modem.log", {});
    ASSERT_FALSE(modem.device().empty());

    TermSession t({bin_path("zkmadd")}, modem_env(home, modem.device(), 100));
    ASSERT_TRUE(wait_for(t, "Tel1")) << t.row(8);
    t.settle_apart_from(kClockRow);
    t.send("p");
    ASSERT_TRUE(wait_for(t, "Suzuki")) << t.row(6);
    t.settle_apart_from(kClockRow);
    t.send("\r");
    t.settle_apart_from(kClockRow);
    t.send("\r");
    ASSERT_TRUE(wait_for(t, "送信終了しました", 40000)) << t.row(22);
    EXPECT_TRUE(modem.ended(10000));
    const std::vector<std::string> expected{"", "ATQ0V1X4H0&C1", "ATDPW0312345678,;",
                                            "ATDT,,12*234##;", "ATH0"};
    EXPECT_EQ(modem.lines(), expected);
    ASSERT_TRUE(wait_for(t, "Suzuki"));
    press_escape(t);
    ASSERT_TRUE(wait_for(t, "Tel1"));
    press_escape(t);
    EXPECT_EQ(t.wait_exit(), 0);
}

// The manager's telephone launch: the number on the command line is dialled at once, and the
// program ends when the call is left.
TEST(Dialer, ANumberOnTheCommandLineIsDialledAtOnce) {
    const std::string home = temp_home();
    write_file(home + "/ZKMADD.DAT", address_file({"Yomi", "Name", "", "0999"}));
    FakeModem modem(home + "/modem.log", {"--busy", "0"});
    ASSERT_FALSE(modem.device().empty());

    TermSession t({bin_path("zkmadd"), "/[", "/S03-1234-5678"}, modem_env(home, modem.device()));
    ASSERT_TRUE(t.wait_until([&] { return modem.lines().size() == 3; }, 15000));
    const std::vector<std::string> expected{"", "ATQ0V1X4H0&C1", "ATDPW03-1234-5678"};
    ASSERT_EQ(modem.lines().size(), 3u);
    EXPECT_EQ(modem.lines()[0], expected[0]);
    EXPECT_EQ(modem.lines()[1], expected[1]);
    EXPECT_EQ(modem.lines()[2].rfind(expected[2], 0), 0u) << modem.lines()[2];
    t.settle_apart_from(kClockRow);
    t.send("\r");
    EXPECT_TRUE(modem.ended(3000));
    EXPECT_EQ(t.wait_exit(10000), 0);
}

}  // namespace
