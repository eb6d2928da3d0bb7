#include "programs.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "encoding.h"

void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string schedule_line(const std::string& text) {
    std::string line = text;
    line.resize(78, ' ');
    return line + "\r\n";
}

std::string sjis_lines(std::initializer_list<const char*> texts) {
    std::string lines;
    for (const char* text : texts) lines += schedule_line(pc98::utf8_to_sjis(text));
    return lines;
}

std::string address_field(const std::string& text) {
    std::string line = text;
    line.resize(48, ' ');
    return line + "\r\n";
}

std::string address_record(std::initializer_list<const char*> fields) {
    std::string r = ";" + std::string(47, '-') + "\r\n";
    for (const char* field : fields) r += address_field(pc98::utf8_to_sjis(field));
    return r;
}

std::string state_home(const std::string& home) {
    static std::map<std::string, std::string> states;
    std::string& state = states[home];
    if (state.empty()) state = temp_home();
    return state;
}

std::vector<std::string> backup_names(const std::string& home) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry :
         std::filesystem::directory_iterator(state_home(home) + "/zk/backups", error))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> manager_env(const std::string& home) {
    // The dynamic loader puts the library folder of the program's architecture for $LIB.
    return {"ZK_DISPLAY=term",
            "ZK_HOME=" + home,
            "XDG_STATE_HOME=" + state_home(home),
            "COLORTERM=truecolor",
            "ZK_LOADER_FD=",
            "ZK_LOADER_PID=",
            "LD_PRELOAD=/usr/$LIB/faketime/libfaketime.so.1",
            "FAKETIME=@2026-12-21 10:00:00",
            "FAKETIME_DONT_FAKE_MONOTONIC=1"};
}

std::vector<std::string> manager_argv(const std::string& option) {
    std::vector<std::string> argv = {bin_path("zkmanag")};
    if (!option.empty()) argv.push_back(option);
    return argv;
}

TermSession start_manager(const std::string& home, const std::string& option,
                          const std::vector<std::string>& extra_env) {
    std::vector<std::string> env = manager_env(home);
    env.insert(env.end(), extra_env.begin(), extra_env.end());
    return TermSession(manager_argv(option), env);
}

std::string program_command(const std::vector<std::string>& env, const char* program,
                            const std::string& options) {
    std::string command = "env";
    for (const std::string& variable : env) command += " '" + variable + "'";
    return command + " " + bin_path(program) + " " + options;
}

std::string shell_command(const std::vector<std::string>& env, const char* program,
                          const std::string& options) {
    return program_command(env, program, options) + " </dev/null 2>&1";
}

std::string shell_command_as_other(const std::vector<std::string>& env, const char* program,
                                   const std::string& options) {
    if (geteuid() != 0) return shell_command(env, program, options);
    std::string command = "setpriv --reuid=65534 --regid=65534 --clear-groups env";
    for (const std::string& variable : env) command += " '" + variable + "'";
    return command + " " + bin_path_for_others(program) + " " + options + " </dev/null 2>&1";
}

std::vector<std::string> address_env(const std::string& home, const std::string& serial) {
    return {"ZK_DISPLAY=term",
            "ZK_HOME=" + home,
            "XDG_STATE_HOME=" + state_home(home),
            "ZK_SERIAL=" + serial,
            "COLORTERM=truecolor",
            "ZKM_DAT=",
            "ZKDEF=",
            "ZKM_ADD="};
}

std::vector<std::string> modem_env(const std::string& home, const std::string& serial, int rate) {
    std::vector<std::string> env = address_env(home, serial);
    env.insert(env.end(), {"LD_PRELOAD=/usr/$LIB/faketime/libfaketime.so.1",
                           "FAKETIME=+0 x" + std::to_string(rate), "ZK_AMBIGUOUS_WIDTH=1"});
    return env;
}
