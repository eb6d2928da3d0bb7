// Printer readiness: $ZK_PRINTER names a device or file to write to, or "|command" to pipe to.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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

}  // namespace

int printer_status() {
    const char* value = std::getenv("ZK_PRINTER");
    if (!value || !*value) return kNone;
    std::string_view target = value;
    if (target.front() == '|') return command_status(target.substr(1));
    return device_status(std::string(target));
}

}  // namespace host
