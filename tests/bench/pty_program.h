// A program on a pseudo-terminal for the benchmarks: started with its own environment, read
// until its screen is complete (its output quiet for a while), typed into, and timed.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

using BenchClock = std::chrono::steady_clock;

struct BenchProgram {
    std::string label;
    std::vector<std::string> argv;
    std::vector<std::string> env;  // "NAME=value", added to the bench's own environment
    // Text of the data that the first complete screen shows: a program that draws its frame
    // before it has read its files is not done until the data has come too.
    std::string first_mark;
};

// Output that stops for this long counts as a complete screen.
constexpr int kQuietMs = 300;

class PtyProgram {
  public:
    explicit PtyProgram(const BenchProgram& program, int columns = 80, int lines = 25);
    ~PtyProgram();
    PtyProgram(const PtyProgram&) = delete;
    PtyProgram& operator=(const PtyProgram&) = delete;

    // Milliseconds from the start to the last byte of the first complete screen.
    double first_screen_ms() const { return first_screen_ms_; }
    // Types keys and reads the screen they bring, until it shows mark (if given) and is
    // quiet: the milliseconds to its last byte drawn, or a negative number when mark did not
    // come.
    double keys_to_screen(const std::string& keys, const std::string& mark = "");
    // Types keys and waits for the program to end: the milliseconds to its end, or a
    // negative number when it did not end within timeout_ms.
    double keys_to_exit(const std::string& keys, int timeout_ms = 60000);
    // Reads whatever comes for ms, so that the program never blocks on its output.
    void read_for(int ms);

    pid_t pid() const { return pid_; }
    int master() const { return master_; }

  private:
    BenchClock::time_point drain(int quiet_ms, BenchClock::time_point last, std::string* shown);

    pid_t pid_ = -1;
    int master_ = -1;
    bool ended_ = false;
    double first_screen_ms_ = 0;
};

double ms_since(BenchClock::time_point t0, BenchClock::time_point t1);

// Runs a shell command line without a terminal, its output thrown away: the milliseconds
// it took, or a negative number when it failed.
double time_command(const std::string& command);

bool installed(const std::string& name);
