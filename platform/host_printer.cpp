// The printer: $ZK_PRINTER names a device or file to write to, or "|command" to pipe to.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "host.h"

namespace host {
namespace {

constexpr int kReady = 0;
constexpr int kNone = 2;
constexpr int kNotReady = 3;

bool is_executable_file(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

bool command_on_path(std::string_view word) {
    if (word.find('/') != std::string_view::npos) return is_executable_file(std::string(word));
    const char* path_env = std::getenv("PATH");
    std::string_view path = path_env ? path_env : "/usr/local/bin:/usr/bin:/bin";
    for (;;) {
        std::size_t colon = path.find(':');
        std::string_view folder = path.substr(0, colon);
        if (folder.empty()) folder = ".";
        if (is_executable_file(std::string(folder) + "/" + std::string(word))) return true;
        if (colon == std::string_view::npos) return false;
        path.remove_prefix(colon + 1);
    }
}

int command_status(std::string_view command) {
    constexpr std::string_view kBlanks = " \t";
    std::size_t start = command.find_first_not_of(kBlanks);
    if (start == std::string_view::npos) return kNotReady;
    command.remove_prefix(start);
    std::string_view word = command.substr(0, command.find_first_of(kBlanks));
    return command_on_path(word) ? kReady : kNotReady;
}

// A file that does not exist yet is ready when it can be made in its folder.
bool folder_writable(const std::string& path) {
    std::size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
    if (folder.empty()) folder = "/";
    struct stat st;
    return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
           access(folder.c_str(), W_OK | X_OK) == 0;
}

// O_NONBLOCK so that a printer device that is off line cannot stall the check.
int device_status(const std::string& path) {
    int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_APPEND | O_CLOEXEC);
    if (fd >= 0) {
        close(fd);
        return kReady;
    }
    if (errno == ENOENT && folder_writable(path)) return kReady;
    return kNotReady;
}

bool write_all(int fd, const void* data, std::size_t len) {
    const auto* p = static_cast<const uint8_t*>(data);
    while (len > 0) {
        const ssize_t n = write(fd, p, len);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        len -= static_cast<std::size_t>(n);
    }
    return true;
}

// Opened without blocking, as in the check, so that an absent reader cannot stall the open;
// the writes themselves wait for the printer.
bool write_to_device(const std::string& path, const void* data, std::size_t len) {
    const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const int flags = fcntl(fd, F_GETFL);
    const bool ok =
        flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0 && write_all(fd, data, len);
    return close(fd) == 0 && ok;
}

// A minute is long enough for a spooler, and short enough that a command waiting for
// something that never comes does not hold the program for good.
int print_timeout_ms() {
    constexpr long kDefaultSeconds = 60, kMostSeconds = 24 * 60 * 60;
    const char* value = std::getenv("ZK_PRINT_TIMEOUT");
    char* end = nullptr;
    long seconds = value ? std::strtol(value, &end, 10) : 0;
    if (!value || end == value || *end != '\0' || seconds <= 0 || seconds > kMostSeconds)
        seconds = kDefaultSeconds;
    return static_cast<int>(seconds * 1000);
}

// The command leads a group of its own, so that ending it ends what it started too; its
// output goes to /dev/null, as it would otherwise land on the program's screen.
bool write_to_command(const std::string& command, const void* data, std::size_t len,
                      const std::function<bool()>& stop) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    ChildSetup setup;
    setup.input = fds[0];
    setup.quiet = true;
    setup.own_group = true;
    const int pid = child_start({"/bin/sh", "-c", command}, setup);
    close(fds[0]);
    if (pid < 0) {
        close(fds[1]);
        return false;
    }
    return child_feed(pid, fds[1], data, len, print_timeout_ms(), stop);
}

const char* printer_target() {
    const char* value = std::getenv("ZK_PRINTER");
    return value && *value ? value : nullptr;
}

}  // namespace

int printer_status() {
    const char* value = printer_target();
    if (!value) return kNone;
    std::string_view target = value;
    if (target.front() == '|') return command_status(target.substr(1));
    return device_status(std::string(target));
}

bool printer_write(const void* data, std::size_t len, const std::function<bool()>& stop) {
    const char* value = printer_target();
    if (!value) return false;
    if (value[0] == '|') return write_to_command(value + 1, data, len, stop);
    return write_to_device(value, data, len);
}

}  // namespace host
