// zkmanag: the loader users run. It starts the manager proper (zkmanag-main, beside it),
// gives it the loader area, and when the manager ends having left a command, runs that
// command through /bin/sh and starts the manager again, which then finds its state block and
// comes back to the day it showed.
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host.h"
#include "loader_area.h"
#include "long_options.h"
#include "window_host.h"

namespace {

constexpr uint8_t kStatusCommand = 2;

volatile sig_atomic_t g_child = 0;
volatile sig_atomic_t g_ended_by = 0;

// A hang-up or termination of the loader goes to the program it runs, which keeps its unsaved
// work and ends; the loader then ends with that program's status instead of going on.
void forward_signal(int sig) {
    g_ended_by = sig;
    if (g_child > 0) kill(g_child, sig);
}

std::string own_folder() {
    char path[4096];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return ".";
    path[n] = '\0';
    std::string p(path);
    size_t slash = p.rfind('/');
    return slash == std::string::npos ? "." : p.substr(0, slash);
}

uint8_t* make_area(int& fd) {
    fd = memfd_create("zk-loader", MFD_CLOEXEC);
    if (fd < 0) return nullptr;
    if (fchmod(fd, 0600) != 0 || ftruncate(fd, host::kLoaderAreaSize) != 0) return nullptr;
    void* p = mmap(nullptr, host::kLoaderAreaSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (p == MAP_FAILED) return nullptr;
    auto* area = static_cast<uint8_t*>(p);
    std::memcpy(area + host::kLoaderSignature, "ZK_loder", 8);
    area[host::kLoaderStateOffset] = host::kLoaderStateBuffer & 0xFF;
    area[host::kLoaderStateOffset + 1] = host::kLoaderStateBuffer >> 8;
    area[host::kLoaderStateCapacity] = host::kLoaderStateSize & 0xFF;
    area[host::kLoaderStateCapacity + 1] = host::kLoaderStateSize >> 8;
    area[host::kLoaderStatus] = 1;
    area[host::kLoaderTailCount] = 0;
    area[host::kLoaderTailText] = '\r';
    return area;
}

// Runs argv and waits; the child's exit status, or 128 + signal. The manager (keep_fd, the
// area) learns from the environment where the area is and that its parent is the loader;
// the commands it leaves learn neither.
int run_and_wait(const std::vector<std::string>& argv, int keep_fd, LoaderWindow* window) {
    host::ChildSetup setup;
    if (window) window->lend(setup);
    if (keep_fd >= 0) {
        setenv(host::kLoaderFdVariable, std::to_string(keep_fd).c_str(), 1);
        setenv(host::kLoaderPidVariable, std::to_string(getpid()).c_str(), 1);
        setup.keep.push_back(keep_fd);
    } else {
        unsetenv(host::kLoaderFdVariable);
        unsetenv(host::kLoaderPidVariable);
    }
    const int pid = host::child_start(argv, setup);
    if (pid < 0) return 127;
    g_child = pid;
    // A signal that came before the child was known is passed on now.
    if (g_ended_by != 0) kill(pid, g_ended_by);
    const int status = window ? window->serve_until_ended(pid) : host::child_wait(pid);
    g_child = 0;
    return status < 0 ? 1 : status;
}

// The command left in the tail: after "/C ", up to the CR.
std::string take_command(uint8_t* area) {
    const char* text = reinterpret_cast<const char*>(area + host::kLoaderTailText);
    std::string tail(text, strnlen(text, host::kLoaderTailSize));
    size_t cr = tail.find('\r');
    if (cr != std::string::npos) tail.resize(cr);
    if (area[host::kLoaderTailCount] == 0) return "";
    if (tail.rfind("/C ", 0) == 0) tail.erase(0, 3);
    area[host::kLoaderTailCount] = 0;
    area[host::kLoaderTailText] = '\r';
    return tail;
}

// A failed command's message would be wiped by the manager's screen: keep it up until the
// user has read it, where the user looks.
void report_failure(const std::string& command, int status, LoaderWindow* window) {
    const std::string text = "zkmanag: \"" + command + "\" ended with status " +
                             std::to_string(status) + ". Press RETURN to go on.";
    if (window) {
        window->tell(text);
        return;
    }
    std::fprintf(stderr, "\n%s", text.c_str());
    std::fflush(stderr);
    int tty = open("/dev/tty", O_RDONLY | O_CLOEXEC);
    if (tty < 0) return;
    termios saved;
    bool cooked = tcgetattr(tty, &saved) == 0;
    if (cooked) {
        termios t = saved;
        t.c_lflag |= ICANON | ECHO;
        tcsetattr(tty, TCSANOW, &t);
    }
    char c;
    while (read(tty, &c, 1) == 1 && c != '\n') {
    }
    if (cooked) tcsetattr(tty, TCSANOW, &saved);
    close(tty);
}

bool is_start_option(const std::string& arg) {
    if (arg.size() < 2) return false;
    char c = static_cast<char>(std::toupper(static_cast<unsigned char>(arg[1])));
    return c == 'T' || c == 'W' || c == 'O' || c == 'P' || c == 'S';
}

}  // namespace

int main(int argc, char** argv) {
    const std::string folder = own_folder();
    std::vector<std::string> manager = {folder + "/zkmanag-main"};
    for (int i = 1; i < argc; ++i) manager.push_back(argv[i]);

    int fd = -1;
    uint8_t* area = make_area(fd);
    if (!area) {
        std::fprintf(stderr, "zkmanag: cannot make the loader area: %s\n", std::strerror(errno));
        return 1;
    }

    // The options of the shell (--agenda, --sheet, -h ...) run without a screen.
    bool shell_run = false;
    for (int i = 1; i < argc; ++i) shell_run = shell_run || is_long_option(argv[i]);
    bool no_window = false;
    std::unique_ptr<LoaderWindow> window = shell_run ? nullptr : LoaderWindow::make(no_window);
    if (no_window) return 1;

    signal(SIGINT, SIG_IGN);
    signal(SIGQUIT, SIG_IGN);
    struct sigaction forward {};
    forward.sa_handler = forward_signal;
    sigemptyset(&forward.sa_mask);
    sigaction(SIGTERM, &forward, nullptr);
    sigaction(SIGHUP, &forward, nullptr);

    // The suite's own folder comes first, so that ZKMADD and zkmadd start our address book.
    const char* path = std::getenv("PATH");
    setenv("PATH", (folder + ":" + (path ? path : "/usr/bin:/bin")).c_str(), 1);

    for (;;) {
        int status = run_and_wait(manager, fd, window.get());
        if (g_ended_by != 0) return status != 0 ? status : 128 + g_ended_by;
        // Only a manager that ended normally can have left a command; one that could not
        // start or died would otherwise be started again and again.
        if (status != 0 || area[host::kLoaderStatus] != kStatusCommand) return status;
        std::string command = take_command(area);
        if (!command.empty()) {
            int result = run_and_wait({"/bin/sh", "-c", command}, -1, window.get());
            if (g_ended_by != 0) return 128 + g_ended_by;
            if (result != 0) report_failure(command, result, window.get());
        }
        // The state block alone says where to come back; options that say where to start
        // would override it.
        std::vector<std::string> again = {manager.front()};
        for (size_t i = 1; i < manager.size(); ++i)
            if (!is_start_option(manager[i])) again.push_back(manager[i]);
        manager = std::move(again);
    }
}
