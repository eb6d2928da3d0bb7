// The environment, the home directory of the programs, the current directory and the path
// of the running executable.
#include <pwd.h>
#include <unistd.h>

#include <array>
#include <cstdlib>

#include "host.h"

extern char** environ;

namespace host {
namespace {

std::string non_empty_env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string user_home() {
    std::string home = non_empty_env("HOME");
    if (!home.empty()) return home;
    const passwd* pw = getpwuid(getuid());
    return pw && pw->pw_dir ? pw->pw_dir : ".";
}

void strip_trailing_slashes(std::string& path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
}

}  // namespace

char** environment() {
    return environ;
}

const std::string& home_dir() {
    // Looked up on every call, so that a changed ZK_HOME takes effect (tests, child starts).
    static std::string home;
    home = non_empty_env("ZK_HOME");
    if (home.empty()) {
        std::string data = non_empty_env("XDG_DATA_HOME");
        // The XDG base directory rules ignore a relative XDG_DATA_HOME.
        if (data.empty() || data.front() != '/') data = user_home() + "/.local/share";
        home = data + "/zk";
    }
    strip_trailing_slashes(home);
    return home;
}

const std::string g_start_dir = [] {
    std::array<char, 4096> buf{};
    return getcwd(buf.data(), buf.size()) ? std::string(buf.data()) : std::string();
}();

std::string absolute_path(const std::string& path) {
    if (path.empty() || path.front() == '/' || g_start_dir.empty()) return path;
    return g_start_dir + "/" + path;
}

std::string state_dir() {
    std::string state = non_empty_env("XDG_STATE_HOME");
    if (state.empty() || state.front() != '/') state = user_home() + "/.local/state";
    return state + "/zk";
}

bool change_dir(const char* path) {
    return path && *path && chdir(path) == 0;
}

int process_id() {
    return static_cast<int>(getpid());
}

const std::string& program_path() {
    static const std::string path = [] {
        std::array<char, 4096> buf{};
        ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
        return n > 0 ? std::string(buf.data(), static_cast<std::size_t>(n)) : std::string();
    }();
    return path;
}

}  // namespace host
