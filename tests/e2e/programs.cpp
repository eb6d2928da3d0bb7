#include "programs.h"

#include <fstream>
#include <sstream>

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string schedule_line(const std::string& text) {
    std::string line = text;
    line.resize(78, ' ');
    return line + "\r\n";
}

std::string address_field(const std::string& text) {
    std::string line = text;
    line.resize(48, ' ');
    return line + "\r\n";
}

std::vector<std::string> manager_env(const std::string& home) {
    return {"ZK_DISPLAY=term", "ZK_HOME=" + home, "COLORTERM=truecolor",
            "ZK_LOADER_FD=", "ZK_LOADER_PID="};
}

TermSession start_manager(const std::string& home, const std::string& option) {
    std::vector<std::string> argv = {"/usr/bin/faketime", "--exclude-monotonic",
                                     "2026-12-21 10:00:00", bin_path("zkmanag")};
    if (!option.empty()) argv.push_back(option);
    return TermSession(argv, manager_env(home));
}

std::vector<std::string> address_env(const std::string& home, const std::string& serial) {
    return {"ZK_DISPLAY=term",
            "ZK_HOME=" + home,
            "ZK_SERIAL=" + serial,
            "COLORTERM=truecolor",
            "ZKM_DAT=",
            "ZKDEF=",
            "ZKM_ADD="};
}
