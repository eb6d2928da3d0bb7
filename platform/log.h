// The debug log: with ZK_LOG=FILE set, one line per event (a key decoded, a mode change, a
// file read or written, what the terminal answered), each written at once so that a program
// that is killed leaves what it did. Every line starts with the milliseconds since start and
// the program's name. Without ZK_LOG nothing is opened, and a call costs one branch.
#pragma once

#include <cstdarg>
#include <cstddef>

namespace host {

struct WholeRead;

namespace log_detail {
extern int g_fd;
}

inline bool log_enabled() {
    return log_detail::g_fd >= 0;
}

// One line of the log, printf style, without the newline; nothing when the log is off.
[[gnu::format(printf, 1, 2)]] void log_line(const char* format, ...);
[[gnu::format(printf, 1, 0)]] void log_line_v(const char* format, std::va_list args);

// A key as a front end decoded it (source: "terminal", "window"), before the key queue.
void log_key(const char* source, unsigned scan, unsigned ch, bool pasted);

// A file read whole (its size, or that it was missing or refused), and one written.
void log_file_read(const char* name, const WholeRead& read);
void log_file_written(const char* name, std::size_t size);

}  // namespace host
