/*
 * Checks that the host's log is on before touching the variable arguments.
 */
#include "debug_log.h"

#include <cstdarg>

#include "log.h"

void debug_log(const char* format, ...) {
    if (!host::log_enabled()) return;
    std::va_list args;
    va_start(args, format);
    host::log_line_v(format, args);
    va_end(args);
}
