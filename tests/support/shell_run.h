// Commands run by the real /bin/sh (popen runs "sh -c"), with what they wrote to standard
// output, byte for byte.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

struct ShellRun {
    std::string output;
    int status = -1;  // the exit status; -1 when the shell could not run or was killed
};

inline ShellRun shell_run(const std::string& command) {
    ShellRun run;
    std::FILE* out = popen(command.c_str(), "r");
    if (!out) return run;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, out)) > 0;)
        run.output.append(buffer, n);
    const int status = pclose(out);
    if (status != -1 && WIFEXITED(status)) run.status = WEXITSTATUS(status);
    return run;
}
