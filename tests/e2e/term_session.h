// Runs a program on a pseudo-terminal and keeps a libvterm screen of what it shows, in the
// colours of a stock xterm.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

struct VTerm;
struct VTermScreen;

struct ScreenCell {
    std::string text;  // UTF-8, empty for the right half of a wide character
    int width = 1;
    uint8_t fg[3] = {};
    uint8_t bg[3] = {};
    bool reverse = false, underline = false, blink = false, bold = false;
};

class TermSession {
  public:
    // Starts argv[0] with the environment of the test plus extra ("NAME=value").
    TermSession(const std::vector<std::string>& argv, const std::vector<std::string>& extra_env,
                int columns = 80, int lines = 25);
    ~TermSession();
    TermSession(const TermSession&) = delete;
    TermSession& operator=(const TermSession&) = delete;

    void send(std::string_view bytes);
    // Pastes text as the terminal does: in brackets when the program asked for bracketed
    // paste, else as it is.
    void paste(std::string_view utf8);

    // Reads output until pred() holds or timeout_ms passes; returns pred().
    bool wait_until(const std::function<bool()>& pred, int timeout_ms = 5000);
    // Reads output until nothing arrives for quiet_ms, or sooner once the program is seen
    // asleep for as long.
    void settle(int quiet_ms = 300, int timeout_ms = 5000);
    // The same for a screen whose clock ticks faster than quiet_ms: until nothing but the row
    // of the clock (0-based) has changed for quiet_ms.
    void settle_apart_from(int clock_row, int quiet_ms = 100, int timeout_ms = 5000);

    // Row (0-based) as UTF-8 text, right halves of wide characters skipped.
    std::string row(int line) const;
    bool screen_contains(std::string_view text) const;
    ScreenCell cell(int line, int column) const;

    // Total bytes the program wrote so far.
    std::size_t bytes_received() const { return received_; }

    pid_t pid() const { return pid_; }
    // The terminal's foreground process group: the program and what it started and still
    // waits for, such as the loader's manager.
    pid_t foreground_group() const;
    // SIGKILL to every process of group at once, then reaps them, the program among them;
    // true once none is left. A process whose parent dies first comes back to this process
    // only when it is a child subreaper (PR_SET_CHILD_SUBREAPER); otherwise init reaps it and
    // this waits until it has.
    bool kill_group(pid_t group, int timeout_ms = 5000);
    // Waits for the program to end; its exit status, 128 + the signal when a signal ended
    // it, or -1 on timeout.
    int wait_exit(int timeout_ms = 5000);

    void resize(int columns, int lines);
    int columns() const { return columns_; }
    int lines() const { return lines_; }

    // Closes the terminal, as closing its window or a dropped ssh connection does: the
    // programs on it get SIGHUP. Nothing is read afterwards.
    void hang_up();

  private:
    void pump(int timeout_ms);
    // Whether every thread of the program and of what it started sleeps in a wait that only
    // input, a child or at least quiet_ms end, one of them having read since the last send,
    // with every byte sent taken and every byte written read here: nothing then changes on
    // the screen for quiet_ms but what the next key does.
    bool asleep(int quiet_ms) const;

    pid_t pid_ = -1;
    int master_ = -1;
    int columns_, lines_;
    VTerm* vt_ = nullptr;
    VTermScreen* screen_ = nullptr;
    std::size_t received_ = 0;
    std::string unwritten_;  // the start of a UTF-8 character the last read cut
    bool exited_ = false;
    int status_ = -1;
    // The read calls of the program and of each process it started when bytes were last sent.
    std::map<pid_t, long> reads_at_send_;
};

// Where the built programs are.
std::string bin_path(const char* name);
// The same in a copy of the programs and their modules that every user may run: a test that
// runs them as another user cannot count on the build folder being open to that user.
std::string bin_path_for_others(const char* name);

// libfaketime's first process names a semaphore and a shared memory object after its pid and
// removes them when it exits; one that was killed leaves them, and a later program that gets
// the same pid then cannot start under libfaketime. This removes them.
void remove_faketime_objects(pid_t first);

// A new empty folder for one test's home directory, removed when the test program ends.
std::string temp_home();
