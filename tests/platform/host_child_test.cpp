// Every child starts alike, whatever the parent has set up for itself: read back from
// /proc for a real /bin/sleep child once it has exec'd, and seen in what a real shell
// pipeline does.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host.h"
#include "support/scratch.h"

namespace {

std::string proc_file(int pid, const std::string& name) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/" + name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The child has become the program (its descriptors and signals are the program's now).
bool became(int pid, const std::string& program) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (proc_file(pid, "comm") != program + "\n") {
        if (std::chrono::steady_clock::now() > give_up) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

std::string status_field(int pid, const std::string& field) {
    std::istringstream status(proc_file(pid, "status"));
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field + ":\t", 0) == 0) return line.substr(field.size() + 2);
    return "missing";
}

std::set<int> open_fds(int pid) {
    std::set<int> fds;
    for (const auto& e :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd"))
        fds.insert(std::stoi(e.path().filename().string()));
    return fds;
}

std::string fd_target(int pid, int fd) {
    std::error_code ignored;
    return std::filesystem::read_symlink(
               "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd), ignored)
        .string();
}

void end_child(int pid) {
    kill(pid, SIGKILL);
    EXPECT_EQ(host::child_wait(pid), 128 + SIGKILL);
}

// Signals as the programs and worse set them for themselves: ignored (the terminal front
// end ignores SIGPIPE, the loader SIGINT and SIGQUIT), handled and blocked; put back after.
class ParentSignals {
  public:
    ParentSignals() {
        for (int sig : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP, SIGTTOU, SIGTTIN,
                        SIGCHLD, SIGUSR1})
            set(sig, SIG_IGN);
        set(SIGWINCH, [](int) {});
        sigset_t blocked;
        sigemptyset(&blocked);
        for (int sig : {SIGUSR2, SIGALRM, SIGTERM, SIGHUP}) sigaddset(&blocked, sig);
        sigprocmask(SIG_BLOCK, &blocked, &mask_);
    }
    ~ParentSignals() {
        sigprocmask(SIG_SETMASK, &mask_, nullptr);
        for (const auto& [sig, old] : saved_) sigaction(sig, &old, nullptr);
    }
    ParentSignals(const ParentSignals&) = delete;
    ParentSignals& operator=(const ParentSignals&) = delete;

  private:
    void set(int sig, void (*handler)(int)) {
        struct sigaction action {};
        action.sa_handler = handler;
        sigemptyset(&action.sa_mask);
        saved_.emplace_back(sig, sigaction_t{});
        sigaction(sig, &action, &saved_.back().second);
    }
    using sigaction_t = struct sigaction;
    std::vector<std::pair<int, sigaction_t>> saved_;
    sigset_t mask_{};
};

TEST(ChildStart, SignalsAreDefaultAndUnmaskedWhateverTheParentSet) {
    int pid = -1;
    {
        ParentSignals parent;
        pid = host::child_start({"/bin/sleep", "10"});
    }
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(became(pid, "sleep"));
    EXPECT_EQ(status_field(pid, "SigIgn"), "0000000000000000");
    EXPECT_EQ(status_field(pid, "SigBlk"), "0000000000000000");
    end_child(pid);
}

// With SIGPIPE inherited ignored, yes would run on into EPIPE and complain of it.
TEST(ChildStart, APipelineUnderAParentIgnoringSigpipeEndsAsUsual) {
    TempDir dir;
    const std::string complaints = dir / "complaints";
    int pid = -1;
    {
        ParentSignals parent;
        pid = host::child_start(
            {"/bin/sh", "-c", "yes 2>'" + complaints + "' | head -n 1 > /dev/null"});
    }
    // Waited for with SIGCHLD back to default, which would otherwise reap the child unseen.
    ASSERT_GT(pid, 0);
    const int status = host::child_wait(pid);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(std::filesystem::file_size(complaints), 0u);
}

// The parent holds descriptors of its own, inheritable ones too; the child gets 0-2 and what
// it was given, and only those.
TEST(ChildStart, OnlyTheStandardDescriptorsAndTheOnesGiven) {
    const int stray = open("/dev/null", O_RDONLY);
    int stray_pipe[2], given[2];
    ASSERT_EQ(pipe(stray_pipe), 0);
    ASSERT_EQ(pipe2(given, O_CLOEXEC), 0);  // the loader's area is close-on-exec too

    struct Case {
        const char* name;
        host::ChildSetup setup;
        std::set<int> fds;
        std::vector<std::pair<int, std::string>> targets;
    };
    const std::string given_target = fd_target(getpid(), given[1]);
    const std::string input_target = fd_target(getpid(), given[0]);
    // Made apart: in the array's initialiser GCC 12 at -O3 takes the vector for uninitialised.
    host::ChildSetup keeping;
    keeping.keep.push_back(given[1]);
    const host::ChildSetup printing{.input = given[0], .quiet = true};
    const Case cases[] = {
        {"plain", {}, {0, 1, 2}, {}},
        {"kept", keeping, {0, 1, 2, given[1]}, {{given[1], given_target}}},
        {"printer", printing, {0, 1, 2}, {{0, input_target}, {1, "/dev/null"}, {2, "/dev/null"}}},
    };
    for (const Case& c : cases) {
        const int pid = host::child_start({"/bin/sleep", "10"}, c.setup);
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(became(pid, "sleep"));
        EXPECT_EQ(open_fds(pid), c.fds) << c.name;
        for (const auto& [fd, target] : c.targets)
            EXPECT_EQ(fd_target(pid, fd), target) << c.name << " fd " << fd;
        end_child(pid);
    }
    for (int fd : {stray, stray_pipe[0], stray_pipe[1], given[0], given[1]}) close(fd);
}

TEST(ChildStart, AProgramThatCannotBeRunEndsWith127) {
    const int pid = host::child_start({"/zk-no-such-folder/program"});
    ASSERT_GT(pid, 0);
    EXPECT_EQ(host::child_wait(pid), 127);
}

}  // namespace
