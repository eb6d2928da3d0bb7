#include "log.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "host.h"

namespace host {

namespace {

long long monotonic_ms() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

long long g_start_ms = 0;

// Opened before main(), so the log holds a start's first events; close-on-exec, so a child
// program writes through a descriptor of its own, opened from the same ZK_LOG. Non-blocking,
// so that a FIFO nobody reads is refused at once rather than holding the start.
int open_from_environment() {
    const char* path = std::getenv("ZK_LOG");
    if (!path || !*path) return -1;
    g_start_ms = monotonic_ms();
    const int fd =
        open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0600);
    if (fd < 0)
        std::fprintf(stderr, "%s: ZK_LOG: cannot open %s: %s\n", program_invocation_short_name,
                     path, std::strerror(errno));
    return fd;
}

}  // namespace

int log_detail::g_fd = open_from_environment();

void log_line(const char* format, ...) {
    if (!log_enabled()) return;
    std::va_list args;
    va_start(args, format);
    log_line_v(format, args);
    va_end(args);
}

void log_line_v(const char* format, std::va_list args) {
    if (!log_enabled()) return;
    char line[1024];
    int used = std::snprintf(line, sizeof line, "%lld %s ", monotonic_ms() - g_start_ms,
                             program_invocation_short_name);
    if (used < 0) return;
    const int more =
        std::vsnprintf(line + used, sizeof line - static_cast<std::size_t>(used), format, args);
    if (more < 0) return;
    // A line too long for the buffer is cut, never spread over two writes.
    used = std::min<int>(used + more, static_cast<int>(sizeof line) - 2);
    line[used++] = '\n';
    // One write per line: O_APPEND keeps the lines of several programs whole.
    while (write(log_detail::g_fd, line, static_cast<std::size_t>(used)) < 0 && errno == EINTR) {
    }
}

void log_key(const char* source, unsigned scan, unsigned ch, bool pasted) {
    if (!log_enabled()) return;
    log_line("key %s scan=0x%02X ch=0x%02X%s", source, scan, ch, pasted ? " pasted" : "");
}

void log_file_read(const char* name, const WholeRead& read) {
    if (!log_enabled()) return;
    if (read.found == WholeRead::kRead)
        log_line("read %s %zu bytes%s", name, read.bytes.size(), read.whole ? "" : " (cut)");
    else if (read.found == WholeRead::kMissing)
        log_line("read %s missing", name);
    else
        log_line("read %s refused: %s", name, read.reason.c_str());
}

void log_file_written(const char* name, std::size_t size) {
    log_line("write %s %zu bytes", name, size);
}

}  // namespace host
