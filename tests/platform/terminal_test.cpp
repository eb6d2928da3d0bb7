// The terminal front end on a pseudo-terminal, in a child process that owns it as its
// controlling terminal, so that raw mode, restoring and dying of a signal are real.
#include "terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

namespace pc98 {
namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

const std::string kEnterScreen = "\x1b[?1049h";
const std::string kLeaveScreen = "\x1b[?1049l";
const std::string kPasteOn = "\x1b[?2004h";
const std::string kPasteOff = "\x1b[?2004l";

// Serves the front end's descriptors until the key queue holds count keys (at most 5 s).
bool serve_keys(FrontEnd& fe, Machine& m, std::size_t count) {
    auto give_up = Clock::now() + std::chrono::seconds(5);
    while (m.keys.size() < count && Clock::now() < give_up) {
        std::vector<int> fds = fe.poll_fds();
        std::vector<pollfd> p;
        for (int fd : fds) p.push_back({fd, POLLIN, 0});
        if (poll(p.data(), p.size(), 50) <= 0) continue;
        for (const pollfd& q : p)
            if (q.revents) fe.on_readable(m, q.fd);
    }
    return m.keys.size() >= count;
}

// Reads the master side into out until it holds needle or patience runs out.
bool read_until(int master, std::string& out, const std::string& needle,
                milliseconds patience = std::chrono::seconds(5)) {
    auto give_up = Clock::now() + patience;
    while (out.find(needle) == std::string::npos && Clock::now() < give_up) {
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0) continue;
        char buf[512];
        ssize_t n = read(master, buf, sizeof buf);
        if (n > 0) out.append(buf, static_cast<std::size_t>(n));
        if (n <= 0) break;
    }
    return out.find(needle) != std::string::npos;
}

// Waits for the child, killing it when it takes longer than 5 s.
int wait_child(pid_t pid) {
    auto give_up = Clock::now() + std::chrono::seconds(5);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (Clock::now() > give_up) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            ADD_FAILURE() << "child did not end";
            break;
        }
        std::this_thread::sleep_for(milliseconds(10));
    }
    return status;
}

void send(int master, const std::string& bytes) {
    ASSERT_EQ(write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

struct PtyRun {
    termios before{};
    termios during{};
    termios after{};
    int status = 0;
    std::string output;
};

// Runs child_body with a terminal front end on a fresh pseudo-terminal; parent_action runs
// once the front end has taken the terminal. The child's result is its exit status.
// The terminal answers the start's questions with answer: by default a cursor report of a
// terminal that draws ambiguous glyphs and the line set narrow, so that the probe does not
// wait out its time.
PtyRun run_on_pty(const std::function<int(FrontEnd&, Machine&)>& child_body,
                  const std::function<void(pid_t, int)>& parent_action,
                  const std::string& answer = "\x1b[1;3R") {
    PtyRun run;
    int master = -1, slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
        ADD_FAILURE() << "openpty failed";
        return run;
    }
    tcgetattr(slave, &run.before);
    pid_t pid = fork();
    if (pid == 0) {
        close(master);
        if (login_tty(slave) != 0) _exit(100);
        std::unique_ptr<FrontEnd> fe = make_terminal_frontend();
        if (!fe) _exit(101);
        _exit(child_body(*fe, machine()));
    }
    if (read_until(master, run.output, kEnterScreen)) {
        tcgetattr(slave, &run.during);
        if (read_until(master, run.output, "\x1b[6n", milliseconds(300))) send(master, answer);
        parent_action(pid, master);
    } else {
        ADD_FAILURE() << "the front end never entered the alternate screen";
    }
    run.status = wait_child(pid);
    // The child has ended: whatever it wrote is waiting already.
    read_until(master, run.output, kLeaveScreen, milliseconds(500));
    tcgetattr(slave, &run.after);
    close(master);
    close(slave);
    return run;
}

void expect_raw(const termios& t) {
    EXPECT_FALSE(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN));
    EXPECT_FALSE(t.c_iflag & (IXON | ICRNL));
}

// Bracketed paste is on from the start, and the shell gets it off again, with its own cursor
// shape back (DECSCUSR 0).
void expect_restored(const PtyRun& run) {
    EXPECT_EQ(run.after.c_lflag, run.before.c_lflag);
    EXPECT_EQ(run.after.c_iflag, run.before.c_iflag);
    EXPECT_EQ(run.after.c_oflag, run.before.c_oflag);
    std::size_t enter = run.output.find(kEnterScreen);
    ASSERT_NE(enter, std::string::npos);
    std::size_t paste_on = run.output.find(kPasteOn, enter);
    EXPECT_NE(paste_on, std::string::npos);
    std::size_t leave = run.output.find(kLeaveScreen, enter);
    EXPECT_NE(leave, std::string::npos) << "main screen not back";
    const std::string leaving = run.output.substr(0, leave);
    EXPECT_GT(leaving.rfind(kPasteOff), paste_on) << "bracketed paste left on";
    EXPECT_NE(leaving.rfind("\x1b[0 q"), std::string::npos) << "cursor shape not reset";
}

TEST(TerminalFrontEnd, RawWhileRunningKeysDecodedAndRestoredOnShutdown) {
    PtyRun run = run_on_pty(
        [](FrontEnd& fe, Machine& m) {
            if (!serve_keys(fe, m, 2)) return 102;
            int scan = m.keys.front().scan;
            fe.shutdown();
            return scan;
        },
        [](pid_t, int master) { send(master, "\x1b[6~q"); });
    expect_raw(run.during);
    ASSERT_TRUE(WIFEXITED(run.status));
    EXPECT_EQ(WEXITSTATUS(run.status), 0x36);  // Page Down is ROLL UP
    expect_restored(run);
}

TEST(TerminalFrontEnd, RestoredOnNormalExit) {
    PtyRun run = run_on_pty([](FrontEnd&, Machine&) -> int { std::exit(7); }, [](pid_t, int) {});
    ASSERT_TRUE(WIFEXITED(run.status));
    EXPECT_EQ(WEXITSTATUS(run.status), 7);
    expect_restored(run);
}

class EndSignalTest : public testing::TestWithParam<int> {};

TEST_P(EndSignalTest, RestoresThenDiesOfTheSignal) {
    int sig = GetParam();
    PtyRun run = run_on_pty(
        [](FrontEnd& fe, Machine& m) {
            serve_keys(fe, m, 1);
            return 102;
        },
        [sig](pid_t pid, int) { kill(pid, sig); });
    ASSERT_TRUE(WIFSIGNALED(run.status)) << "status " << run.status;
    EXPECT_EQ(WTERMSIG(run.status), sig);
    expect_restored(run);
}

INSTANTIATE_TEST_SUITE_P(Signals, EndSignalTest, testing::Values(SIGTERM, SIGHUP, SIGINT, SIGQUIT));

TEST(TerminalFrontEnd, CtrlCIsAKeyNotASignal) {
    PtyRun run = run_on_pty(
        [](FrontEnd& fe, Machine& m) {
            if (!serve_keys(fe, m, 1)) return 102;
            fe.shutdown();
            return m.keys.front().ch == 0x03 ? 0 : 103;
        },
        [](pid_t, int master) { send(master, "\x03"); });
    ASSERT_TRUE(WIFEXITED(run.status));
    EXPECT_EQ(WEXITSTATUS(run.status), 0);
}

// A paste reaches the key queue marked as pasted and says nothing about SHIFT.
TEST(TerminalFrontEnd, PastedTextIsQueuedMarkedAndLeavesShiftHeld) {
    PtyRun run = run_on_pty(
        [](FrontEnd& fe, Machine& m) {
            if (!serve_keys(fe, m, 3)) return 102;
            fe.shutdown();
            const bool marked = !m.keys[0].pasted && m.keys[1].pasted && m.keys[2].pasted;
            const bool text = m.keys[1].ch == 'a' && m.keys[2].ch == '\r';
            return (marked ? 0 : 1) | (text ? 0 : 2) | ((m.shift & kShiftShift) ? 0 : 4);
        },
        [](pid_t, int master) { send(master, "\x1b[6;2~\x1b[200~a\r\x1b[201~"); });
    ASSERT_TRUE(WIFEXITED(run.status));
    EXPECT_EQ(WEXITSTATUS(run.status), 0);
}

// A child program that runs meanwhile gets the terminal without bracketed paste.
TEST(TerminalFrontEnd, SuspendTurnsBracketedPasteOffAndResumeOnAgain) {
    PtyRun run = run_on_pty(
        [](FrontEnd& fe, Machine&) {
            fe.suspend();
            static const char kMark[] = "|child|";
            if (write(STDOUT_FILENO, kMark, 7) != 7) return 103;
            fe.resume();
            fe.shutdown();
            return 0;
        },
        [](pid_t, int) {});
    ASSERT_TRUE(WIFEXITED(run.status));
    const std::size_t child = run.output.find("|child|");
    ASSERT_NE(child, std::string::npos);
    EXPECT_NE(run.output.rfind(kPasteOff, child), std::string::npos);
    EXPECT_NE(run.output.find(kPasteOn, child), std::string::npos);
    expect_restored(run);
}

// SHIFT has no release event in a terminal: it is held after a shifted key until the next
// unshifted key or 400 ms later.
TEST(TerminalFrontEnd, ShiftHeldAfterShiftedKeyUntilTimeoutOrUnshiftedKey) {
    PtyRun run = run_on_pty(
        [](FrontEnd& fe, Machine& m) {
            int failures = 0;
            if (!serve_keys(fe, m, 1)) return 102;
            if (!(m.shift & kShiftShift)) failures |= 1;
            auto due = fe.next_deadline();
            auto now = Clock::now();
            if (!due || *due < now + milliseconds(300) || *due > now + milliseconds(450))
                failures |= 2;
            if (due) std::this_thread::sleep_until(*due);
            fe.on_deadline(m);
            if (m.shift & kShiftShift) failures |= 4;

            static const char kReady[] = "ready";
            if (write(STDOUT_FILENO, kReady, 5) != 5) return 103;
            if (!serve_keys(fe, m, 3)) return 104;
            if (m.shift & kShiftShift) failures |= 8;
            if (fe.next_deadline()) failures |= 16;
            fe.shutdown();
            return failures;
        },
        [](pid_t, int master) {
            send(master, "\x1b[6;2~");
            std::string seen;
            if (read_until(master, seen, "ready")) send(master, "\x1b[5;2~a");
        });
    ASSERT_TRUE(WIFEXITED(run.status));
    EXPECT_EQ(WEXITSTATUS(run.status), 0);
}

// A child program gets the terminal as it was: cooked, blocking, on the main screen; the
// program takes it back raw on its own screen and draws all of it again, since the child
// may have written anywhere.
TEST(TerminalFrontEnd, SuspendHandsTheTerminalOverAndResumeTakesItBackAndRedraws) {
    std::string rest;
    PtyRun run = run_on_pty(
        [](FrontEnd& fe, Machine& m) {
            int failures = 0;
            machine_reset();
            static const char kText[] = "HANDOVER";
            for (int i = 0; kText[i]; ++i)
                m.text.chars[static_cast<std::size_t>(cell_index(1 + i, 1))] =
                    static_cast<uint16_t>(kText[i]);
            fe.present(m);
            fe.suspend();
            termios t{};
            tcgetattr(STDIN_FILENO, &t);
            if ((t.c_lflag & (ICANON | ECHO | ISIG)) != (ICANON | ECHO | ISIG)) failures |= 1;
            if (!(t.c_iflag & ICRNL) || !(t.c_oflag & OPOST)) failures |= 2;
            if (fcntl(STDIN_FILENO, F_GETFL) & O_NONBLOCK) failures |= 4;
            if (write(STDOUT_FILENO, "child", 5) != 5) return 103;
            fe.resume();
            tcgetattr(STDIN_FILENO, &t);
            if (t.c_lflag & (ICANON | ECHO | ISIG)) failures |= 8;
            fe.present(m);
            fe.shutdown();
            if (write(STDOUT_FILENO, "done", 4) != 4) return 104;
            return failures;
        },
        [&rest](pid_t, int master) { read_until(master, rest, "done"); });
    ASSERT_TRUE(WIFEXITED(run.status));
    EXPECT_EQ(WEXITSTATUS(run.status), 0);
    const std::string out = run.output + rest;
    std::size_t at = 0;
    for (const std::string& step :
         {kEnterScreen, std::string("HANDOVER"), kLeaveScreen, std::string("child"), kEnterScreen,
          std::string("HANDOVER"), kLeaveScreen, std::string("done")}) {
        const std::size_t found = out.find(step, at);
        ASSERT_NE(found, std::string::npos) << "no " << testing::PrintToString(step) << " after "
                                            << at << " in " << testing::PrintToString(out);
        at = found + step.size();
    }
}

// Synchronized output is asked for with the width probe, before the screen is first
// cleared, and each frame that sends anything comes whole between its begin and end; a
// terminal that does not answer, or says it has no such mode, gets plain frames.
TEST(TerminalFrontEnd, FramesAreSynchronizedWhereTheTerminalHasIt) {
    const std::string begin = "\x1b[?2026h", end = "\x1b[?2026l";
    struct Case {
        std::string answer;
        bool synchronized;
    };
    for (const Case& c : {Case{"\x1b[?2026;2$y\x1b[1;2R", true}, Case{"\x1b[1;2R", false},
                          Case{"\x1b[?2026;0$y\x1b[1;2R", false}}) {
        std::string rest;
        PtyRun run = run_on_pty(
            [](FrontEnd& fe, Machine& m) {
                machine_reset();
                m.text.chars[static_cast<std::size_t>(cell_index(1, 1))] = 'S';
                fe.present(m);
                fe.present(m);  // nothing changed: nothing to send
                fe.shutdown();
                return write(STDOUT_FILENO, "done", 4) == 4 ? 0 : 104;
            },
            [&rest](pid_t, int master) { read_until(master, rest, "done"); }, c.answer);
        const std::string out = run.output + rest;
        SCOPED_TRACE(testing::PrintToString(c.answer));
        const std::size_t asked = out.find("\x1b[?2026$p");
        ASSERT_NE(asked, std::string::npos);
        EXPECT_LT(asked, out.find("\x1b[2J"));
        const std::size_t opened = out.find(begin), drawn = out.find("S", opened);
        if (!c.synchronized) {
            EXPECT_EQ(opened, std::string::npos);
            continue;
        }
        ASSERT_NE(opened, std::string::npos);
        EXPECT_LT(drawn, out.find(end, opened));
        EXPECT_EQ(out.find(begin, opened + 1), std::string::npos) << "an empty frame was sent";
    }
}

// The probe's answer decides how lines are drawn: box-drawing glyphs where ambiguous glyphs
// are narrow, the DEC line set where only they are wide, ASCII where the set is wide too; the
// way out leaves a terminal that was sent the set in ASCII.
TEST(TerminalFrontEnd, TheProbesAnswerDecidesHowLinesAreDrawn) {
    struct Case {
        const char* answer;
        const char* line;  // what the frame's top edge is sent as
        bool line_set;     // sent the line set, and ASCII again on the way out
    };
    for (const Case& c : {Case{"\x1b[1;3R", "─", false}, Case{"\x1b[1;4R", "\x1b(0l", true},
                          Case{"\x1b[1;5R", "+---", false}}) {
        std::string rest;
        PtyRun run = run_on_pty(
            [](FrontEnd& fe, Machine& m) {
                machine_reset();
                m.pages[0].drawings.push_back({Figure::Raised, 8, 16, 400, 200});
                fe.present(m);
                fe.shutdown();
                return write(STDOUT_FILENO, "done", 4) == 4 ? 0 : 104;
            },
            [&rest](pid_t, int master) { read_until(master, rest, "done"); }, c.answer);
        const std::string out = run.output + rest;
        SCOPED_TRACE(testing::PrintToString(c.answer));
        const std::size_t drawn = out.find("\x1b[2J");
        ASSERT_NE(drawn, std::string::npos);
        EXPECT_NE(out.find(c.line, drawn), std::string::npos) << testing::PrintToString(out);
        EXPECT_EQ(out.find("\x1b(0", drawn) != std::string::npos, c.line_set);
        EXPECT_EQ(out.find("\x1b(B\x1b[?2004l", drawn) != std::string::npos, c.line_set);
    }
}

TEST(TerminalFrontEnd, RefusedWithoutATerminal) {
    int err[2];
    ASSERT_EQ(pipe(err), 0);
    pid_t pid = fork();
    if (pid == 0) {
        setsid();
        int null = open("/dev/null", O_RDWR);
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        _exit(make_terminal_frontend() ? 1 : 0);
    }
    close(err[1]);
    std::string message;
    read_until(err[0], message, "\n");
    close(err[0]);
    int status = wait_child(pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(message.find("no terminal"), std::string::npos) << message;
}

}  // namespace
}  // namespace pc98
