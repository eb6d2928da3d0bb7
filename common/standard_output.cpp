/*
 * Both calls clear errno, try the stream and hand any failure to one reporter, whose shared flag
 * silences later ones.
 */
#include "standard_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

bool g_failure_told = false;

void tell_failure(const char* program, int error) {
    if (g_failure_told) return;
    g_failure_told = true;
    std::fprintf(stderr, "%s: cannot write to standard output: %s\n", program,
                 error != 0 ? std::strerror(error) : "a write failed");
}

}  // namespace

bool write_standard_output(const char* program, std::string_view bytes) {
    // Cleared so that an older error is not given as the reason.
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() &&
        std::fflush(stdout) == 0)
        return true;
    tell_failure(program, errno);
    return false;
}

bool standard_output_flushed(const char* program) {
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0;
    // The stream's error flag outlasts a failed write, so an empty flush that succeeds, leaving
    // errno 0, still returns false.
    if (flushed && !std::ferror(stdout)) return true;
    tell_failure(program, errno);
    return false;
}
